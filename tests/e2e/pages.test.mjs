// Every page drawn from a status of the agent's shape and the server's lists made
// up here: the failures and states the real-stack tests (real*.test.mjs) do not
// produce, and every page's screenshots in light and dark.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Stack, waitFor } from './support/stack.mjs';
import { launch, openPage, closePage, shoot, advance } from './support/browser.mjs';
import { statusDocument, serveAccount } from './support/fixtures.mjs';

let stack;
let browser;

before(async () => {
  stack = new Stack();
  await stack.startWebHost();
  browser = await launch();
});

after(async () => {
  await browser.close();
  await stack.stop();
});

const signedOut = (signIn = {}) => statusDocument({ signedIn: false, onboardingComplete: false, server: null,
  signIn: { server: null, auth: null, awaitingBrowser: false, error: null, ...signIn } });

test('browser sign-in: Continue stops at a failed server choice and shows its text', async () => {
  const page = await openPage(browser);
  const state = await serveAccount(page, { status: signedOut() });
  state.handler = (method, path, body, json) => (path === '/local/server' ? json({ error: 'offline' }, 503) : false);
  await page.goto(stack.url);
  await page.getByRole('heading', { name: 'Sign in to Wendloft' }).waitFor();
  await shoot(page, 'signin-browser');
  await page.getByRole('button', { name: 'Continue' }).click();
  await page.getByText("Can't reach the server. Check your connection and try again.").waitFor();
  assert.equal(state.requests.filter((r) => r.path === '/local/signin/browser').length, 0, 'no browser sign-in after the failure');
  state.status = signedOut({ server: { mode: 'managed', baseUrl: 'https://api.wendloft.app' }, awaitingBrowser: true });
  await page.reload();
  await page.getByText('Finish signing in in your browser.').waitFor();
  await page.getByRole('button', { name: 'Open the page again' }).waitFor();
  await closePage(page);
});

test('password sign-in: username rules, create mode and what is sent', async () => {
  const page = await openPage(browser);
  const state = await serveAccount(page, { status: signedOut({ server: { mode: 'selfHosted', baseUrl: 'http://192.168.1.20:8080' }, auth: 'local' }) });
  state.handler = (method, path, body, json) => (path === '/local/register' ? json({ error: 'username_taken' }, 409) : false);
  await page.goto(stack.url);
  await page.getByText('192.168.1.20:8080').waitFor();
  await shoot(page, 'signin-password');
  await page.getByPlaceholder('Username').fill('ab');
  await page.getByPlaceholder('Password').fill('whatever123');
  await page.getByPlaceholder('Password').press('Enter');
  await page.getByText('Usernames are 3 to 32 lowercase letters, numbers, dots, dashes or underscores.', { exact: true }).waitFor();
  await page.getByRole('button', { name: 'New here? Create an account' }).click();
  await page.getByRole('heading', { name: 'Create your account' }).waitFor();
  await shoot(page, 'signin-create');
  await page.getByPlaceholder('Your name').fill('  Bar  ');
  await page.getByPlaceholder('Username').fill('  Bar.User  ');
  await page.getByPlaceholder('Password').fill('123456789');
  await page.getByRole('button', { name: 'Create account' }).click();
  await page.getByText('Passwords need at least 10 characters.', { exact: true }).waitFor();
  await page.getByPlaceholder('Password').fill('1234567890');
  await page.getByPlaceholder('Email (optional)').fill(' bar@example.com ');
  await page.getByRole('button', { name: 'Create account' }).click();
  await page.getByText('That username is taken. Please try another one.').waitFor();
  const sent = state.requests.filter((r) => r.path.startsWith('/local/register') || r.path.startsWith('/local/signin'));
  assert.deepEqual(sent.map((r) => r.body), [{ username: 'bar.user', password: '1234567890', name: 'Bar', email: 'bar@example.com' }]);
  await closePage(page);
});

test('server page: a bad address shows the bad_url text; Back returns to the managed server', async () => {
  const page = await openPage(browser);
  const state = await serveAccount(page, { status: signedOut() });
  state.handler = (method, path, body, json) =>
    (path === '/local/server' && body.mode === 'selfHosted' ? json({ error: 'bad_url' }, 400) : false);
  await page.goto(stack.url);
  await page.getByRole('button', { name: 'Use a different server' }).click();
  await page.getByRole('heading', { name: 'Self-hosted server' }).waitFor();
  await shoot(page, 'server');
  await page.getByLabel('Server address').fill('ftp://x');
  await page.getByLabel('Server address').press('Enter');
  await page.getByText("That doesn't look like a web address.", { exact: false }).waitFor();
  await page.getByRole('button', { name: 'Back' }).click();
  await page.getByRole('heading', { name: 'Sign in to Wendloft' }).waitFor();
  const choices = state.requests.filter((r) => r.path === '/local/server').map((r) => r.body);
  assert.deepEqual(choices, [{ mode: 'selfHosted', url: 'ftp://x' }, { mode: 'managed' }]);
  await closePage(page);
});

test('onboarding: steps, Continue waits for a partner who has not stopped, the invite is lower-cased, Begin', async () => {
  const page = await openPage(browser);
  const status = statusDocument({ onboardingComplete: false });
  const state = await serveAccount(page, { status, partners: [{ id: 'p1', email: 'gone@a.io', status: 'stopped' }] });
  state.handler = (method, path, body, json) => {
    if (path === '/v1/partners' && method === 'POST') {
      const partner = { id: 'p2', email: body.email, status: 'pending' };
      state.partners = [...state.partners, partner];
      return json(partner);
    }
    if (path === '/local/onboarding-complete') {
      state.status = { ...status, onboardingComplete: true };
      return json({});
    }
    return false;
  };
  await page.goto(stack.url);
  await page.getByRole('heading', { name: 'How it works' }).waitFor();
  assert.equal(await page.getByRole('img', { name: 'Step 1 of 3' }).count(), 1);
  assert.equal(await page.getByRole('button', { name: 'Back', exact: true }).isDisabled(), true);
  await shoot(page, 'guided-how');
  await page.getByRole('button', { name: 'Continue' }).click();
  await page.getByRole('heading', { name: 'Accountability partners' }).waitFor();
  assert.equal(await page.getByRole('button', { name: 'Continue' }).isDisabled(), true, 'only a stopped partner');
  await page.getByLabel("Partner's email").fill(' Pat@Example.ORG ');
  await page.getByLabel("Partner's email").press('Enter');
  await page.getByText('pat@example.org').waitFor();
  assert.equal(await page.getByLabel("Partner's email").inputValue(), '');
  assert.deepEqual(state.requests.find((r) => r.method === 'POST' && r.path === '/v1/partners').body, { email: 'pat@example.org' });
  await shoot(page, 'guided-partners');
  await page.getByRole('button', { name: 'Continue' }).click();
  await page.getByRole('heading', { name: "It's time for a change" }).waitFor();
  await shoot(page, 'guided-change');
  await page.getByRole('button', { name: 'Begin' }).click();
  await page.getByRole('button', { name: 'Settings' }).waitFor();
  await closePage(page);
});

test('device names and partner addresses render as text and make no element', async () => {
  const page = await openPage(browser);
  const name = '<img src=x onerror=alert(1)>';
  await serveAccount(page, { status: statusDocument({ device: name }),
    partners: [{ id: 'p1', email: '<b>x</b>@a.io', status: 'active' }], devices: [{ id: 'd1', name, last_sync_at: null }] });
  await page.goto(stack.url);
  await page.getByText('<b>x</b>@a.io').waitFor();
  await page.getByRole('button', { name: 'Settings' }).click();
  await page.getByText(name).first().waitFor();
  await page.getByRole('button', { name: 'Diagnostics' }).click();
  await page.getByText(`${name} · Linux`).waitFor();
  assert.equal(await page.locator('#app b, #app img').count(), 0);
  await closePage(page);
});

test('home: monitoring chips, sync line and the test-mode chip', async () => {
  const page = await openPage(browser, null, { clock: true });
  await page.clock.setFixedTime(new Date('2026-12-26T12:00:00Z'));
  const state = await serveAccount(page, { status: statusDocument(), partners: [
    { id: 'a', email: 'ann@a.io', status: 'active' }, { id: 'b', email: 'bob@a.io', status: 'pending' }, { id: 'c', email: 'cy@a.io', status: 'stopped' }] });
  await page.goto(stack.url);
  await page.getByText('ann@a.io').waitFor();
  const monitoring = page.locator('.card').first();
  const cases = [
    [{ paused: 'locked' }, 'Paused', 'Paused while locked.'],
    [{ capturing: false }, 'Not Active', "Wendloft can't see the screen. It tries again every few seconds."],
    [{ stats: { ...statusDocument().stats, lastScanAt: null } }, 'Starting…', null],
    [{}, 'Active', null],
  ];
  for (const [changes, chipText, noteText] of cases) {
    state.status = statusDocument(changes);
    await page.reload();
    await monitoring.locator('.chip', { hasText: chipText }).waitFor();
    if (noteText) await monitoring.getByText(noteText).waitFor();
  }
  assert.deepEqual(await page.locator('.card').nth(1).locator('.chip').allInnerTexts(), ['Active', 'Pending', 'Stopped']);
  await page.getByText('Last synced 2 minutes ago').waitFor();
  state.status = statusDocument({ sync: { lastAt: '2026-12-26T11:58:00Z', lastResult: 'failed: offline' },
    testMode: true, testUntil: '2026-12-26T12:59:30Z' });
  await page.reload();
  await page.getByText('Last synced 2 minutes ago · retrying soon').waitFor();
  await page.getByRole('button', { name: 'Test mode on, opens Developer' }).waitFor();
  assert.equal(await page.getByText('Test mode on: 60m left').count(), 1);
  await shoot(page, 'home');
  await page.getByRole('button', { name: 'Test mode on, opens Developer' }).click();
  await page.getByRole('heading', { name: 'Developer' }).waitFor();
  state.status = statusDocument({ sync: { lastAt: null, lastResult: null } });
  await page.reload();
  await page.getByText('Not synced yet').waitFor();
  await closePage(page);
});

test('home shows the next verse on each opening', async () => {
  const page = await openPage(browser);
  await serveAccount(page, { status: statusDocument() });
  await page.goto(stack.url);
  const verses = [];
  for (let i = 0; i < 4; i++) {
    await page.locator('.verse figcaption').waitFor();
    verses.push(await page.locator('.verse figcaption').innerText());
    await page.reload();
  }
  assert.equal(new Set(verses.slice(0, 3)).size, 3);
  assert.equal(verses[3], verses[0]);
  await page.evaluate(() => localStorage.setItem('verseIndex', 'junk'));
  await page.reload();
  assert.equal(await page.evaluate(() => verseIndex), 0);
  await closePage(page);
});

const REPORTS = [
  { id: 'r1', at: '2026-12-26T10:00:00Z', where: 'browser.exe', what: 'explicit photo', evidence: 'photo', confidence: 'high',
    status: 'emailed', tier: 'urgent', test: false, false_alarm: false, false_alarm_locked: false },
  { id: 'r2', at: '2026-12-26T09:00:00Z', where: 'news site', what: 'swimwear', status: 'next_report', tier: 'digest', test: false,
    false_alarm: true, false_alarm_locked: true },
  { id: 'r3', at: '2026-12-26T08:00:00Z', where: 'test page', what: 'dog', status: 'next_report', tier: 'digest', test: true, false_alarm: false },
  { id: 'r4', at: '2026-12-20T08:00:00Z', where: 'old', what: 'old', status: 'reported', reported_at: '2026-12-21T09:00:00Z', tier: 'digest' },
];

test('reports: only unreported items, their chips and texts; False alarm, Undo, a 409 reloads, a 500 says so', async () => {
  const page = await openPage(browser);
  const state = await serveAccount(page, { status: statusDocument(), reports: REPORTS.map((r) => ({ ...r })) });
  let answer = 'ok';
  state.handler = (method, path, body, json) => {
    if (!path.endsWith('/false-alarm')) return false;
    if (answer === 'locked') {
      state.reports = state.reports.map((r) => (r.id === 'r1' ? { ...r, false_alarm_locked: true } : r));
      return json({ error: 'locked' }, 409);
    }
    if (answer === 'broken') return json({ error: 'storage' }, 500);
    state.reports = state.reports.map((r) => (r.id === 'r1' ? { ...r, false_alarm: body.false_alarm } : r));
    return json(state.reports[0]);
  };
  await page.goto(stack.url + '#reports');
  await page.getByText('browser.exe').waitFor();
  assert.equal(await page.getByText('old', { exact: true }).count(), 0, 'a reported item is not listed');
  assert.deepEqual(await page.locator('.report').first().locator('.chip').allInnerTexts(), ['Urgent']);
  await page.getByText('Sent to your partners').waitFor();
  await page.getByText('Explicit photo').waitFor();
  await page.getByText('photo · high').waitFor();
  assert.deepEqual(await page.locator('.report').nth(2).locator('.chip').allInnerTexts(), ['Test', 'Concerning']);
  assert.equal(await page.locator('.report').nth(2).getByRole('button').count(), 0, 'no False alarm for a test');
  await page.locator('.report').nth(1).getByText('Your partners saw this in a report.').waitFor();
  await shoot(page, 'reports');

  await page.getByRole('button', { name: 'False alarm', exact: true }).click();
  await page.getByRole('button', { name: 'Undo false alarm' }).waitFor();
  await page.locator('.report').first().getByText('Your partners will see this in your next report.').waitFor();
  assert.deepEqual(state.requests.filter((r) => r.path === '/v1/reports/r1/false-alarm').map((r) => r.body), [{ false_alarm: true }]);
  answer = 'broken';
  await page.getByRole('button', { name: 'Undo false alarm' }).click();
  await page.getByText("Couldn't save that. Check your connection and try again.").waitFor();
  answer = 'locked';
  await page.getByRole('button', { name: 'Undo false alarm' }).click();
  await page.locator('.report').first().getByText('Your partners saw this in a report.').waitFor();
  assert.equal(await page.locator('.report').first().getByRole('button').count(), 0, 'the locked mark has no button');

  state.reports = [];
  await page.getByRole('button', { name: 'Refresh' }).click();
  await page.getByText('Nothing is waiting for your next report.').waitFor();
  await page.unroute('**/api/**');
  await page.route('**/api/v1/reports', (route) => route.fulfill({ status: 404, json: { error: 'not_found' } }));
  await page.getByRole('button', { name: 'Refresh' }).click();
  await page.getByText("This server doesn't have reports yet.").waitFor();
  await closePage(page);
});

async function openSettings(options) {
  const page = await openPage(browser);
  const state = await serveAccount(page, { status: statusDocument(), ...options });
  await page.goto(stack.url);
  await page.getByRole('button', { name: 'Settings' }).click();
  await page.getByRole('heading', { name: 'Settings' }).waitFor();
  return { page, state };
}

test('settings: invite sorting and checks, partner removal dialogs and the 502 text', async () => {
  const { page, state } = await openSettings({ partners: [{ id: 'b', email: 'bob@a.io', status: 'active' }, { id: 'z', email: 'zed@a.io', status: 'pending' }] });
  state.handler = (method, path, body, json) => {
    if (path === '/v1/partners' && method === 'POST') return json({ id: 'a', email: body.email, status: 'pending' });
    if (path === '/v1/partners/b' && method === 'DELETE') return json({ error: 'email_failed' }, 502);
    return false;
  };
  await page.getByLabel("Partner's email").fill('not-an-address');
  await page.getByRole('button', { name: 'Invite' }).click();
  await page.getByText("That email doesn't look quite right. Please check it.").waitFor();
  assert.equal(state.requests.filter((r) => r.method === 'POST').length, 0, 'a bad address sends nothing');
  await page.getByLabel("Partner's email").fill('Amy@A.io');
  await page.getByRole('button', { name: 'Invite' }).click();
  await page.getByText('amy@a.io').waitFor();
  assert.deepEqual(await page.locator('ul.partners .row-label').allInnerTexts(), ['amy@a.io', 'bob@a.io', 'zed@a.io']);
  assert.equal(await page.getByLabel("Partner's email").inputValue(), '');
  await shoot(page, 'settings');

  await page.getByRole('button', { name: 'Remove zed@a.io' }).click();
  await page.getByRole('dialog').getByText('Their invite will be canceled.').waitFor();
  await page.getByRole('dialog').getByRole('button', { name: 'Cancel' }).click();
  await page.getByRole('button', { name: 'Remove bob@a.io' }).click();
  await page.getByRole('dialog').getByText("We'll email them to let them know they won't get your reports anymore.").waitFor();
  await page.getByRole('dialog').getByRole('button', { name: 'Remove' }).click();
  await page.getByText("We couldn't email them, so they're still on your list. Please try again later.").waitFor();
  assert.deepEqual(state.requests.filter((r) => r.method === 'DELETE').map((r) => r.path), ['/v1/partners/b']);
  await closePage(page);
});

test('settings: report frequency, sensitivity confirmation, custom cut-offs and the override warning', async () => {
  const { page, state } = await openSettings({ settings: { digest_freq: 'daily', digest_hour: 9, thresholds: { digest: 0.45, urgent: 0.8 } } });
  state.handler = (method, path, body, json) => {
    if (path !== '/v1/settings' || method !== 'PUT') return false;
    state.settings = { ...state.settings, ...body };
    return json(state.settings);
  };
  const puts = () => state.requests.filter((r) => r.method === 'PUT').map((r) => r.body);
  await page.getByText('Your partners get one summary a day.').waitFor();
  await page.getByRole('button', { name: 'Weekly' }).click();
  await page.getByText('Your partners get one summary a week.').waitFor();
  await page.getByRole('button', { name: 'Medium' }).click();
  await page.getByRole('dialog', { name: 'Lower sensitivity?' }).waitFor();
  await page.getByRole('button', { name: 'Cancel' }).click();
  assert.deepEqual(puts(), [{ digest_freq: 'weekly' }], 'Cancel saves nothing');
  await page.getByRole('button', { name: 'Medium' }).click();
  await page.getByRole('button', { name: 'Lower to Medium' }).click();
  await page.locator('.segmented button[aria-pressed="true"]', { hasText: 'Medium' }).waitFor();
  await page.getByRole('button', { name: 'High' }).click();
  await page.locator('.segmented button[aria-pressed="true"]', { hasText: 'High' }).waitFor();
  assert.equal(await page.getByRole('dialog').count(), 0, 'raising asks nothing');
  assert.deepEqual(puts().slice(1), [{ thresholds: { digest: 0.6, urgent: 0.9 } }, { thresholds: { digest: 0.45, urgent: 0.8 } }]);

  await page.getByRole('button', { name: 'What is this?' }).click();
  const explanation = await page.getByRole('dialog', { name: 'Reporting sensitivity' }).innerText();
  assert.match(explanation, /Medium is where Wendloft starts/);
  await page.getByRole('button', { name: 'OK' }).click();

  state.settings = { digest_freq: 'daily', digest_hour: 9, thresholds: { digest: 0.5, urgent: 0.85 } };
  state.status = statusDocument({ developer: { ...statusDocument().developer, thresholds: { digest: 0.55, urgent: 0.7 } } });
  await page.reload();
  await page.getByRole('button', { name: 'Settings' }).click();
  await page.getByText('Custom. Set on the server.').waitFor();
  assert.equal(await page.locator('.segmented button[aria-pressed="true"]', { hasText: /Low|Medium|High/ }).count(), 0);
  await page.getByText('Overridden in Developer: concerning from 0.55, urgent from 0.70.').waitFor();
  await closePage(page);
});

test('settings: device removal, sign out and delete account', async () => {
  const { page, state } = await openSettings({ devices: [{ id: 'd 1', name: 'OTHER-PC', last_sync_at: null }] });
  state.handler = (method, path, body, json) => {
    if (path === '/local/signout' || path === '/local/delete-account') {
      state.status = statusDocument({ signedIn: false, onboardingComplete: false });
      return json({});
    }
    return false;
  };
  await page.getByText("Hasn't synced yet").waitFor();
  await page.getByRole('button', { name: 'Remove OTHER-PC' }).click();
  await page.getByRole('dialog').getByText("That device will be signed out. If it's this one, you'll need to sign in again.").waitFor();
  await page.getByRole('dialog').getByRole('button', { name: 'Remove' }).click();
  await waitFor(() => state.requests.some((r) => r.method === 'DELETE'), 10000, 'the device removal');
  await page.getByRole('button', { name: 'Sign out' }).click();
  await page.getByRole('dialog', { name: 'Sign out?' }).getByRole('button', { name: 'Sign out' }).click();
  await page.getByRole('heading', { name: 'Sign in' }).waitFor();
  const paths = state.requests.filter((r) => ['DELETE', 'POST'].includes(r.method)).map((r) => `${r.method} ${r.path}`);
  assert.deepEqual(paths, ['DELETE /v1/devices/d%201', 'POST /local/signout']);
  await closePage(page);
});

test('diagnostics and console log read the status with the log', async () => {
  const page = await openPage(browser);
  const state = await serveAccount(page, { status: (query) => statusDocument(query.includes('log=1') ? { log: ['line one', 'line two'] } : {}) });
  state.handler = (method, path, body, json) => (path === '/local/open-logs' ? json({}) : false);
  await page.goto(stack.url);
  await page.getByRole('button', { name: 'Settings' }).click();
  await page.getByRole('button', { name: 'Diagnostics' }).click();
  await page.getByText('1 of 1 captured').waitFor();
  assert.equal(await page.locator('.readout').count(), 15);
  assert.deepEqual((await page.locator('.readout-name').allInnerTexts()).slice(0, 3), ['Monitoring state', 'Monitors', 'Last check']);
  await page.getByText('Self-hosted · http://127.0.0.1:8080').waitFor();
  await shoot(page, 'diagnostics');
  await page.getByRole('button', { name: 'Console log' }).click();
  await page.getByText('line one\nline two').waitFor();
  await shoot(page, 'console-log');
  await page.getByRole('button', { name: 'Open log folder' }).click();
  // The click's request reaches the route a moment later: wait for it, not for a frame.
  await waitFor(() => state.requests.some((r) => r.path === '/local/open-logs'), 10000, 'the open-logs request');
  assert.ok(state.requests.filter((r) => r.path === '/local/status').some((r) => r.query === '?log=1'));
  await closePage(page);
});

test('developer: steppers, cut-offs pushing each other, off mode, episodes, sync and send-now texts', async () => {
  const page = await openPage(browser, null, { clock: true });
  const developer = { ...statusDocument().developer };
  const state = await serveAccount(page, { status: () => ({ ...statusDocument({ developer: { ...developer, devOverrides: undefined } }),
    devOverrides: developer.devOverrides }) });
  let sendAnswer = 200;
  state.handler = (method, path, body, json) => {
    if (path === '/local/developer') { Object.assign(developer, body); return json(developer); }
    if (path === '/v1/reports/send-now') return sendAnswer === 200 ? json({}) : json({ error: 'x' }, sendAnswer);
    if (path === '/local/episodes/reset' || path === '/local/tuning/sync') return json({});
    return false;
  };
  await page.goto(stack.url);
  await page.getByRole('button', { name: 'Settings' }).click();
  await page.getByRole('button', { name: 'Developer' }).click();
  await page.getByText('Scan every').waitFor();
  await shoot(page, 'developer');
  assert.ok(state.requests.filter((r) => r.path === '/local/status').some((r) => r.query === '?dev=1'));
  const sent = () => state.requests.filter((r) => r.path === '/local/developer').map((r) => r.body);

  await page.getByRole('button', { name: 'More Scan every' }).click();
  await page.getByText('6 s', { exact: true }).waitFor();
  assert.deepEqual(sent(), [{ sampleIntervalSeconds: 6 }]);
  for (let i = 0; i < 3; i++) {
    await page.getByRole('button', { name: 'Less Check the window every' }).click();
    await advance(page, 100);
  }
  await page.getByText('Never', { exact: true }).waitFor();
  assert.equal(await page.getByRole('button', { name: 'Less Check the window every' }).isDisabled(), true);

  developer.thresholds = { digest: 0.6, urgent: 0.6 };
  await advance(page, 3000);
  await page.getByRole('button', { name: 'More Concerning from' }).click();
  await advance(page, 100);
  assert.deepEqual(sent().at(-1), { thresholds: { digest: 0.65, urgent: 0.65 } });
  developer.thresholds = { digest: 0.6, urgent: 0.6 };
  await advance(page, 3000);
  await page.getByRole('button', { name: 'Less Urgent from' }).click();
  await advance(page, 100);
  assert.deepEqual(sent().at(-1), { thresholds: { digest: 0.55, urgent: 0.55 } });

  await page.getByRole('button', { name: 'Reset episodes' }).click();
  await page.getByRole('button', { name: 'Episodes reset' }).waitFor();
  await advance(page, 2000);
  await page.getByRole('button', { name: 'Reset episodes' }).waitFor();

  // "Sync now" ends on a new "checkedAt", and after 60 s when the fetch failed and kept it.
  await page.getByRole('button', { name: 'Sync now' }).click();
  await page.getByRole('button', { name: 'Asking…' }).waitFor();
  await advance(page, 6000);
  assert.equal(await page.getByRole('button', { name: 'Asking…' }).count(), 1);
  developer.devOverrides = { tuning: { version: 'v7', checkedAt: '2026-12-26T12:00:00Z', note: null, json: '{}' } };
  await advance(page, 3000);
  await page.getByRole('button', { name: 'Sync now' }).waitFor();
  await page.getByText('v7', { exact: true }).waitFor();
  await page.getByRole('button', { name: 'Sync now' }).click();
  await page.getByRole('button', { name: 'Asking…' }).waitFor();
  await advance(page, 60000);
  await page.getByRole('button', { name: 'Sync now' }).waitFor();

  // The metered line and a reset that asks first.
  developer.devOverrides = { ...developer.devOverrides, metered: true };
  await advance(page, 3000);
  await page.getByText('Lets the next download use a metered connection (a phone hotspot, a capped plan). This connection is metered. Default: off.').waitFor();
  await page.getByRole('button', { name: 'Reset onboarding' }).click();
  await page.getByRole('dialog', { name: 'Reset Wendloft?' }).getByText("You'll be signed out, and your partners will be told.").waitFor();
  await page.getByRole('button', { name: 'Cancel' }).click();
  assert.equal(state.requests.filter((r) => r.path === '/local/reset').length, 0, 'Cancel sends nothing');

  for (const [answer, text] of [[200, 'Report sent'], [429, 'Wait 10 minutes after the last report'], [409, 'No confirmed partner yet']]) {
    sendAnswer = answer;
    await page.getByRole('button', { name: 'Send report now' }).click();
    await page.getByText(text, { exact: true }).waitFor();
  }

  await page.getByRole('button', { name: 'Off' }).click();
  await advance(page, 100);
  assert.deepEqual(sent().at(-1), { stage2Mode: 'off' });
  await page.getByText('Marqo alone scores photos', { exact: false }).waitFor();
  const steppers = await page.locator('.card').filter({ hasText: 'Detection pipeline' }).locator('.stepper-row .row-label').allInnerTexts();
  assert.deepEqual(steppers, ['Scan every', 'Read text every', 'After a new title', 'Check the window every']);
  const toggles = await page.locator('.card').filter({ hasText: 'Detection pipeline' }).locator('.toggle-row .row-label').allInnerTexts();
  assert.deepEqual(toggles, ['Wendloft vision add-on', 'Log every region']);
  await closePage(page);
});
