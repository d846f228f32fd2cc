// The page shell: the agent card, the error wording, the time texts, the API client,
// polling and the page stack.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Stack } from './support/stack.mjs';
import { launch, openPage, closePage, shoot, advance } from './support/browser.mjs';
import { statusDocument, serveAccount } from './support/fixtures.mjs';

let stack;
let browser;

before(async () => {
  stack = new Stack();
  await stack.startServer();
  await stack.startWebHost();
  browser = await launch();
});

after(async () => {
  await browser.close();
  await stack.stop();
});

test('without the agent only its card shows, and the agent starting brings sign-in within a poll', async (t) => {
  const page = await openPage(browser, null, { clock: true });
  await page.goto(stack.url);
  await page.getByText("Wendloft isn't running. Open it from the Start menu.").waitFor();
  assert.equal(await page.locator('.card').count(), 1);
  assert.equal(await page.getByRole('alert').count(), 1);
  await shoot(page, 'agent-card');
  if (!(await stack.startAgent())) {
    await closePage(page);
    t.skip('the agent does not answer /local/status yet');
    return;
  }
  await advance(page, 3000);
  await page.getByRole('heading', { name: 'Sign in' }).waitFor();
  await stack.stopAgent();
  await closePage(page);
});

test('"Loading…" shows before the first status arrives', async () => {
  const page = await openPage(browser);
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  await page.route('**/api/local/status', async (route) => { await held; await route.fulfill({ json: statusDocument() }); });
  await page.goto(stack.url);
  await page.getByText('Loading…').waitFor();
  release();
  await page.getByRole('heading', { name: 'Wendloft' }).waitFor();
  await closePage(page);
});

test('message gives each code and status its text', async () => {
  const page = await openPage(browser, stack.url);
  const cases = [
    ['agent', 0, false, "Wendloft isn't running. Open it from the Start menu."],
    ['offline', 0, false, "Can't reach the server. Check your connection and try again."],
    ['unauthorized', 401, true, "That username and password don't match. Please try again."],
    ['unauthorized', 401, false, 'This PC was signed out. Sign in again to keep monitoring.'],
    ['signup_closed', 403, true, "This server isn't taking new accounts. Ask its owner, or sign in instead."],
    ['username_taken', 409, true, 'That username is taken. Please try another one.'],
    ['too_many_devices', 409, true, 'Your account is on as many devices as it can be. Remove one in Settings → Devices on another device, then try again.'],
    ['too_many_partners', 409, false, 'You can have up to 5 partners. Remove one before inviting someone new.'],
    ['invite_throttled', 429, false, 'You can re-send an invite once a day. Please try again tomorrow.'],
    ['email_failed', 502, false, "We couldn't send the email just now. Please try again in a little while."],
    ['rate_limited', 429, false, 'That was a lot of tries. Please wait a minute and try again.'],
    ['not_found', 404, false, "That's already gone."],
    ['bad_url', 400, false, "That doesn't look like a web address. Try something like https://wendloft.example.org. http:// works only for a private address (this PC, your network or Tailscale), like http://192.168.1.20:8080."],
    ['cancelled', 400, true, 'Sign-in was cancelled.'],
    ['failed', 400, true, "Sign-in didn't complete. Please try again."],
    ['no_sign_in', 400, true, "Sign-in didn't complete. Please try again."],
    [undefined, 400, false, "Something in that didn't look right. Please check it and try again."],
    ['whatever', 429, false, 'The server is busy. Please try again in a minute.'],
    [undefined, 503, false, 'The server is busy. Please try again in a minute.'],
    [undefined, 500, false, 'The server had a problem. Please try again in a little while.'],
    [undefined, 418, false, 'Something went wrong. Please try again.'],
  ];
  const texts = await page.evaluate((rows) => rows.map(([code, status, signingIn]) => message(new ApiError(status, code), signingIn)), cases);
  assert.deepEqual(texts, cases.map((row) => row[3]));
  // A failed fetch is the agent's error.
  await page.route('**/api/nowhere', (route) => route.abort());
  assert.equal(await page.evaluate(() => api('GET', '/nowhere').catch((error) => message(error))), "Wendloft isn't running. Open it from the Start menu.");
  await closePage(page);
});

test('api: 204 gives null, a non-JSON error body an ApiError without a code, JSON bodies are sent typed', async () => {
  const page = await openPage(browser, stack.url);
  let sent;
  await page.route('**/api/probe/*', async (route) => {
    const path = new URL(route.request().url()).pathname;
    if (path.endsWith('/empty')) return route.fulfill({ status: 204 });
    if (path.endsWith('/broken')) return route.fulfill({ status: 500, contentType: 'text/plain', body: 'oops <b>' });
    sent = { type: route.request().headers()['content-type'], body: route.request().postData() };
    return route.fulfill({ json: { ok: true } });
  });
  const results = await page.evaluate(async () => {
    const empty = await api('DELETE', '/probe/empty');
    const broken = await api('GET', '/probe/broken').catch((error) => [error instanceof ApiError, error.status, error.code ?? null, error.message, message(error)]);
    const echoed = await api('POST', '/probe/echo', { a: 1 });
    return { empty, broken, echoed };
  });
  assert.equal(results.empty, null);
  assert.deepEqual(results.broken, [true, 500, null, '500', 'The server had a problem. Please try again in a little while.']);
  assert.deepEqual(results.echoed, { ok: true });
  assert.deepEqual(sent, { type: 'application/json', body: '{"a":1}' });
  await closePage(page);
});

test('presetFor, relative, two and the stepper clamp', async () => {
  const page = await openPage(browser, null, { clock: true });
  await page.clock.setFixedTime(new Date('2026-12-26T12:00:00Z'));
  await page.goto(stack.url);
  const values = await page.evaluate(() => ({
    presets: [[0.45, 0.8], [0.6005, 0.8995], [0.75, 0.95], [0.5, 0.85], [0.602, 0.9]].map(([digest, urgent]) => {
      const found = presetFor({ digest, urgent });
      return found ? found[0] : null;
    }),
    relative: ['2026-12-26T11:59:01Z', '2026-12-26T11:59:00Z', '2026-12-26T11:30:00Z', '2026-12-26T10:00:00Z',
      '2026-12-25T11:00:00Z', '2026-12-21T12:00:00Z'].map(relative),
    two: [0.5, 0.855, 1, 0.6000000238418579].map(two),
    clamp: [[0.15 - 0.05, 0.05, 1, 0.05, 2], [0.05 - 0.05, 0.05, 1, 0.05, 2], [31, 2, 30, 1, undefined], [0.9 + 0.05, 0, 1, 0.05, 2],
      [-10, 0, 300, 10, undefined], [0.96 + 0.01, 0.5, 1, 0.01, 2]].map((args) => clampStep(...args)),
  }));
  assert.deepEqual(values.presets, ['high', 'medium', 'low', null, null]);
  assert.deepEqual(values.relative, ['just now', '1 minute ago', '30 minutes ago', '2 hours ago', 'yesterday', '5 days ago']);
  assert.deepEqual(values.two, ['0.50', '0.86', '1.00', '0.60']);
  assert.deepEqual(values.clamp, [0.1, 0.05, 30, 0.95, 0, 0.97]);
  await closePage(page);
});

test('polls every 3 s, every 15 s while hidden and every second while the browser sign-in is awaited', async () => {
  const page = await openPage(browser, null, { clock: true });
  let status = statusDocument({ signedIn: false, onboardingComplete: false });
  const state = await serveAccount(page, { status: () => status });
  await page.goto(stack.url);
  await page.getByRole('heading', { name: 'Sign in' }).waitFor();
  const polls = () => state.requests.filter((r) => r.path === '/local/status').length;
  let before = polls();
  await advance(page, 9000);
  assert.equal(polls() - before, 3, 'three polls in 9 s');

  status = statusDocument({ signedIn: false, onboardingComplete: false,
    signIn: { server: null, auth: null, awaitingBrowser: true, error: null } });
  await advance(page, 3000);
  before = polls();
  await advance(page, 5000);
  assert.equal(polls() - before, 5, 'a poll a second while the browser sign-in is awaited');

  status = statusDocument({ signedIn: false, onboardingComplete: false });
  await advance(page, 1000);
  await page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await advance(page, 3000);
  before = polls();
  await advance(page, 30000);
  assert.equal(polls() - before, 2, 'two polls in 30 s while hidden');
  await closePage(page);
});

test('a poll never redraws while typing; the typed text and caret stay', async () => {
  const page = await openPage(browser, null, { clock: true });
  let count = 0;
  const state = await serveAccount(page, { status: () => statusDocument({ signedIn: false, onboardingComplete: false, queue: count++ }) });
  await page.goto(stack.url);
  await page.getByPlaceholder('Username').fill('half-typed');
  await page.getByPlaceholder('Username').press('ArrowLeft');
  const node = await page.getByPlaceholder('Username').elementHandle();
  // Changing the sign-in slot's error changes the visible signature.
  state.status = () => statusDocument({ signedIn: false, onboardingComplete: false, signIn: { ...statusDocument().signIn, error: 'failed' } });
  await advance(page, 6000);
  assert.equal(await node.evaluate((input) => input.isConnected), true, 'the same field is still on the page');
  assert.equal(await page.getByPlaceholder('Username').inputValue(), 'half-typed');
  assert.equal(await node.evaluate((input) => input.selectionStart), 'half-typed'.length - 1);
  await page.getByPlaceholder('Username').blur();
  await advance(page, 3000);
  await page.getByText("Sign-in didn't complete. Please try again.").waitFor();
  await closePage(page);
});

test('"#reports" opens Reports over Home, clears the fragment; Alt+Left goes back, Backspace in a field does not', async () => {
  const page = await openPage(browser);
  await serveAccount(page, { status: statusDocument() });
  await page.goto(stack.url + '#reports');
  await page.getByRole('heading', { name: 'Flagged events' }).waitFor();
  await page.getByRole('button', { name: 'Back to Wendloft' }).waitFor();
  assert.equal(new URL(page.url()).hash, '');
  await page.keyboard.press('Alt+ArrowLeft');
  await page.getByRole('button', { name: 'Settings' }).click();
  await page.getByRole('heading', { name: 'Settings' }).waitFor();
  await page.getByLabel("Partner's email").fill('ab');
  await page.getByLabel("Partner's email").press('Backspace');
  assert.equal(await page.getByRole('heading', { name: 'Settings' }).count(), 1, 'Backspace in a field stays');
  await page.getByLabel("Partner's email").blur();
  await page.keyboard.press('Backspace');
  await page.getByRole('button', { name: 'Settings' }).waitFor();
  await closePage(page);
});

test('a rising "reportsAsk" opens Reports over Settings with back to Home; one above 0 at load does not', async () => {
  const page = await openPage(browser, null, { clock: true });
  let ask = 4; // already above 0 when the page opens: only the baseline
  await serveAccount(page, { status: () => statusDocument({ reportsAsk: ask }) });
  await page.goto(stack.url);
  await page.getByRole('button', { name: 'Settings' }).click();
  await advance(page, 6000);
  assert.equal(await page.getByRole('heading', { name: 'Settings' }).count(), 1, 'the first status is only the baseline');
  ask = 5;
  await advance(page, 3000);
  await page.getByRole('heading', { name: 'Flagged events' }).waitFor();
  await page.getByRole('button', { name: 'Back to Wendloft' }).click();
  await page.getByRole('button', { name: 'Settings' }).waitFor();
  await closePage(page);
});
