// Headless Chromium through playwright-core, with a page that records every CSP
// violation and page error; screenshots go to test-output/pages/ in the build folder.
import { chromium } from 'playwright-core';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import assert from 'node:assert/strict';
import { buildDir } from './stack.mjs';

export const shotsDir = join(buildDir, 'test-output', 'pages');

export async function launch() {
  return chromium.launch({ executablePath: process.env.WENDLOFT_CHROMIUM || '/usr/bin/chromium', headless: true,
    args: ['--no-sandbox', '--disable-gpu'] });
}

export async function openPage(browser, url, { colorScheme = 'light', clock = false } = {}) {
  const context = await browser.newContext({ locale: 'en-US', timezoneId: 'UTC', colorScheme, viewport: { width: 560, height: 780 } });
  const page = await context.newPage();
  const faults = [];
  page.on('pageerror', (error) => faults.push(`pageerror: ${error.message}`));
  await page.exposeFunction('__reportViolation', (text) => faults.push(`csp: ${text}`));
  await page.addInitScript(() => {
    document.addEventListener('securitypolicyviolation', (event) => {
      window.__reportViolation(`${event.violatedDirective} ${event.blockedURI}`);
    });
  });
  if (clock) await page.clock.install();
  // The page's calls still unanswered: advance() lets each one finish before time moves on.
  page.callsInFlight = 0;
  const isCall = (request) => new URL(request.url()).pathname.startsWith('/api/');
  page.on('request', (request) => { if (isCall(request)) page.callsInFlight++; });
  for (const name of ['requestfinished', 'requestfailed']) {
    page.on(name, (request) => { if (isCall(request)) page.callsInFlight--; });
  }
  page.faults = faults;
  if (url) await page.goto(url);
  return page;
}

// Every test ends here: no CSP violation and no page error happened.
export async function closePage(page) {
  await page.waitForTimeout(50);
  assert.deepEqual(page.faults, [], 'the page raised no CSP violation or error');
  await page.context().close();
}

// Writes the page in light and in dark as NAME-light.png and NAME-dark.png.
export async function shoot(page, name) {
  mkdirSync(shotsDir, { recursive: true });
  for (const scheme of ['light', 'dark']) {
    await page.emulateMedia({ colorScheme: scheme, reducedMotion: 'reduce' });
    await page.screenshot({ path: join(shotsDir, `${name}-${scheme}.png`), fullPage: true });
  }
  await page.emulateMedia({ colorScheme: 'light', reducedMotion: 'no-preference' });
}

// Moves the page's clock on in half-second steps, letting each step's calls finish
// (the page arms its next poll only once a poll's answer is in).
export async function advance(page, ms) {
  const pause = () => new Promise((resolve) => setTimeout(resolve, 25));
  for (let done = 0; done < ms; done += 500) {
    await page.clock.runFor(Math.min(500, ms - done));
    await pause();
    for (const until = Date.now() + 10000; page.callsInFlight > 0 && Date.now() < until;) await pause();
    await pause();
  }
}
