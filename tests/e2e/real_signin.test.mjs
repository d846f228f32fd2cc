// The browser sign-in through the page against the real agent and a local server
// that signs in on the web: "Continue" hands the server's address to the opener,
// the server's own form signs in, and the URL-scheme run with the "wendloft:"
// address finishes it, as a user's browser would.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { System, waitFor } from './support/system.mjs';
import { launch, openPage, closePage, shoot } from './support/browser.mjs';

let stack;
let browser;

before(async () => {
  stack = new System({ auth: 'browser' });
  await stack.startServer();
  await stack.startWebHost();
  assert.ok(await stack.startAgent(), 'the agent answers');
  await stack.register('ada');
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await stack.stop();
});

const waitUntil = (check, what) => waitFor(check, 20000, what);

// The addresses handed to the opener after the first `known`, once a short quiet
// spell shows no second one follows.
async function newlyOpened(known) {
  await waitUntil(() => stack.opened().length > known, 'the opener');
  await new Promise((resolve) => setTimeout(resolve, 1500));
  return stack.opened().slice(known);
}

async function chooseLocalServer(page) {
  await page.getByRole('heading', { name: 'Sign in to Wendloft' }).waitFor();
  await page.getByRole('button', { name: 'Use a different server' }).click();
  await page.getByLabel('Server address').fill(stack.serverUrl);
  await page.getByRole('button', { name: 'Connect' }).click();
  await page.getByRole('heading', { name: 'Sign in', exact: true }).waitFor();
  await page.locator('.server-chip', { hasText: `127.0.0.1:${stack.serverPort}` }).waitFor();
}

// The user's browser on the sign-in address: `act` works the server's page and
// gives the address it leads to.
async function inBrowser(address, act) {
  const context = await browser.newContext({ locale: 'en-US' });
  try {
    const page = await context.newPage();
    const reply = await page.goto(address);
    assert.equal(reply.status(), 200, 'the server shows its sign-in form');
    return await act(page);
  } finally {
    await context.close();
  }
}

// Signs in on the server's form and takes the "Location" of its 302; the browser
// is given a blank page in its place, so nothing outside the test opens the scheme.
function signInOnForm(username, password) {
  return async (page) => {
    let location = null;
    await page.route('**/v1/auth/workos/authorize', async (route) => {
      const redirect = await route.fetch({ maxRedirects: 0 });
      assert.equal(redirect.status(), 302);
      location = redirect.headers().location;
      await route.fulfill({ status: 200, contentType: 'text/plain', body: 'signed in' });
    });
    await page.getByLabel('Username').fill(username);
    await page.getByLabel('Password').fill(password);
    await page.getByRole('button', { name: 'Sign in' }).click();
    await waitUntil(() => location !== null, 'the redirect');
    return location;
  };
}

const cancelOnForm = (page) => page.getByRole('link', { name: 'Cancel' }).getAttribute('href');

// The URL-scheme run the browser makes with the address.
async function runHandOff(address) {
  const run = stack.spawnAgent([address]);
  assert.equal(await System.exitOf(run), 0, `the hand-off run ended well: ${run.stderrText}`);
}

test('Continue hands the address to the opener once; cancelling on the server shows "Sign-in was cancelled."', async () => {
  const page = await openPage(browser, stack.url);
  await chooseLocalServer(page);
  await page.getByText("You'll sign in on a secure web page, then come right back here.").waitFor();
  const before = stack.opened().length;
  await page.getByRole('button', { name: 'Continue' }).click();
  await page.getByText('Finish signing in in your browser.').waitFor();
  await page.getByRole('button', { name: 'Open the page again' }).waitFor();
  const handed = await newlyOpened(before);
  assert.equal(handed.length, 1, 'one address for one Continue');
  assert.ok(handed[0].startsWith(`${stack.serverUrl}/v1/auth/workos/start?challenge=`), handed[0]);
  assert.equal((await stack.status()).signIn.awaitingBrowser, true);
  await shoot(page, 'real-signin-awaiting');

  const cancel = await inBrowser(handed[0], cancelOnForm);
  assert.match(cancel, /^wendloft:/);
  await runHandOff(cancel);
  await page.getByText('Sign-in was cancelled.').waitFor();
  await page.getByRole('button', { name: 'Continue' }).waitFor();
  const slot = (await stack.status()).signIn;
  assert.deepEqual([slot.awaitingBrowser, slot.error], [false, 'cancelled']);
  await shoot(page, 'real-signin-cancelled');
  await closePage(page);
});

test('"Open the page again" hands a new address; signing in on its form and running the "wendloft:" address turns the page to onboarding', async () => {
  const page = await openPage(browser, stack.url);
  // The server chosen before is still the sign-in slot's, and so is the cancel until a new start.
  await page.getByRole('heading', { name: 'Sign in', exact: true }).waitFor();
  await page.getByText('Sign-in was cancelled.').waitFor();
  const before = stack.opened().length;
  await page.getByRole('button', { name: 'Continue' }).click();
  await page.getByText('Finish signing in in your browser.').waitFor();
  assert.equal(await page.getByText('Sign-in was cancelled.').count(), 0, 'a new start clears the old error');
  const first = await newlyOpened(before);
  assert.equal(first.length, 1, 'one address for one Continue');
  await page.getByRole('button', { name: 'Open the page again' }).click();
  const handed = await newlyOpened(before + 1);
  assert.equal(handed.length, 1, 'one more address for "Open the page again"');

  const callback = await inBrowser(handed[0], signInOnForm('ada', 'correct-horse'));
  assert.match(callback, /^wendloft:\/\/auth-callback\?code=/);
  await runHandOff(callback);
  await page.getByRole('heading', { name: 'How it works' }).waitFor();
  assert.equal(await page.getByRole('img', { name: 'Step 1 of 3' }).count(), 1);
  const status = await stack.status();
  assert.deepEqual([status.signedIn, status.onboardingComplete, status.signIn.error], [true, false, null]);
  assert.equal(stack.opened().length, before + 2, 'nothing more reached the opener');

  const login = await stack.serverApi('POST', '/v1/auth/login', { username: 'ada', password: 'correct-horse',
    device: { install_id: 'e2e-check', name: 'CHECK', platform: 'windows' } });
  const devices = await stack.serverApi('GET', '/v1/devices', null, login.body.token);
  assert.ok(devices.body.items.some((device) => device.name === stack.computerName), 'the agent signed in as its device');
  await closePage(page);
});
