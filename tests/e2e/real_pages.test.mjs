// Onboarding, Home, Reports and Settings against the real agent, web host and
// local server: what the page sends must reach the server, and what the server
// holds must show. A second device of the same account works the server's API
// directly, as another computer would. The tests run in order on one account.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { waitFor } from './support/system.mjs';
import { AccountStack, USERNAME, PASSWORD } from './support/account.mjs';
import { launch, openPage, closePage, shoot } from './support/browser.mjs';

let stack;
let browser;

before(async () => {
  stack = new AccountStack();
  await stack.start();
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await stack.stop();
});

const server = (method, path, body) => stack.other(method, path, body);
const serverItems = (path) => stack.otherItems(path);
const waitUntil = (check, what) => waitFor(check, 20000, what);

async function openSettings() {
  const page = await openPage(browser, stack.url);
  await page.getByRole('button', { name: 'Settings' }).click();
  await page.getByRole('heading', { name: 'Settings' }).waitFor();
  return page;
}

test('onboarding: the steps, Continue once a partner is invited, the address lower-cased on the server, Begin', async () => {
  await stack.signInAgent();
  const page = await openPage(browser, stack.url);
  await page.getByRole('heading', { name: 'How it works' }).waitFor();
  assert.equal(await page.getByRole('img', { name: 'Step 1 of 3' }).count(), 1);
  assert.equal(await page.getByRole('button', { name: 'Back', exact: true }).isDisabled(), true);
  await shoot(page, 'real-guided-how');
  await page.getByRole('button', { name: 'Continue' }).click();
  await page.getByRole('heading', { name: 'Accountability partners' }).waitFor();
  await page.getByText('No partners yet.').waitFor();
  assert.equal(await page.getByRole('button', { name: 'Continue' }).isDisabled(), true, 'no partner yet');

  await page.getByLabel("Partner's email").fill(' Pat@Example.ORG ');
  await page.getByLabel("Partner's email").press('Enter');
  await page.locator('ul.partners', { hasText: 'pat@example.org' }).waitFor();
  assert.equal(await page.getByLabel("Partner's email").inputValue(), '');
  assert.deepEqual((await serverItems('/v1/partners')).map((p) => [p.email, p.status]), [['pat@example.org', 'pending']]);
  await page.getByRole('button', { name: 'Continue' }).and(page.locator(':enabled')).waitFor();
  await shoot(page, 'real-guided-partners');

  await page.getByRole('button', { name: 'Continue' }).click();
  await page.getByRole('heading', { name: "It's time for a change" }).waitFor();
  assert.equal((await stack.status()).onboardingComplete, false, 'onboarding ends only with Begin');
  await shoot(page, 'real-guided-change');
  await page.getByRole('button', { name: 'Begin' }).click();
  await page.getByRole('button', { name: 'Settings' }).waitFor();
  await page.getByRole('heading', { name: 'Wendloft' }).waitFor();
  assert.equal((await stack.status()).onboardingComplete, true);
  await closePage(page);
});

test('home: the real monitoring and partner chips and the sync line; "Not synced yet" while the server is away', async () => {
  const page = await openPage(browser, stack.url);
  await page.locator('.card', { hasText: 'pat@example.org' }).locator('.chip', { hasText: 'Pending' }).waitFor();
  // No screen to watch: the agent scans and cannot capture.
  const monitoring = page.locator('.card').first();
  await waitUntil(async () => (await stack.status()).stats.lastScanAt, 'the first scan');
  await page.reload();
  await monitoring.locator('.chip', { hasText: 'Not Active' }).waitFor();
  await monitoring.getByText("Wendloft can't see the screen. It tries again every few seconds.").waitFor();
  await waitUntil(async () => (await stack.status()).sync.lastAt, 'the first sync');
  await page.reload();
  await page.getByText('Last synced just now').waitFor();
  await shoot(page, 'real-home-no-screen');

  // An agent started with a screen while the server is away captures, and has not synced since it started.
  await stack.stopServer();
  await stack.stopAgent();
  await stack.startScreen();
  assert.ok(await stack.startAgent(), 'the agent answers again');
  await waitUntil(async () => (await stack.status()).sync.lastResult, 'the failed first round');
  await page.reload();
  await page.getByText('Not synced yet').waitFor();
  await page.locator('.card', { hasText: 'Partners' }).getByText("Can't reach the server. Check your connection and try again.").waitFor();
  await monitoring.locator('.chip').filter({ hasText: /^Active$/ }).waitFor();
  assert.equal((await stack.status()).capturing, true);
  await stack.startServer({ port: stack.serverPort });
  await page.reload();
  await page.getByText('pat@example.org').waitFor();
  await page.getByText('Not synced yet').waitFor();
  await shoot(page, 'real-home');
  await closePage(page);
});

// One flagged event as the agent sends it.
function flaggedEvent(id, minutesAgo, changes = {}) {
  return { id, at: new Date(Date.now() - minutesAgo * 60000).toISOString(), source: 'browser.exe', category: 'sexual',
    score: 0.93, tier: 'digest', found: 'photo', ...changes };
}

test('reports: the second device\'s unreported events and their texts; False alarm and Undo reach the server', async () => {
  await stack.syncOther([flaggedEvent('sent-before', 50, { source: 'already reported' })]);
  assert.equal((await server('POST', '/v1/reports/send-now')).status, 200);
  await stack.syncOther([
    flaggedEvent('urgent-1', 30, { tier: 'urgent', source: 'video player', category: 'explicit photo', score: 0.97 }),
    flaggedEvent('digest-1', 20, { source: 'news site', category: 'swimwear', found: undefined, detail: 'skin 0.41' }),
    flaggedEvent('test-1', 10, { source: 'test page', category: 'test', found: undefined, trigger: 'dog' }),
  ]);
  const page = await openPage(browser, stack.url);
  await page.getByRole('button', { name: 'Flagged events' }).click();
  await page.getByRole('heading', { name: 'Flagged events', level: 1 }).waitFor();
  await page.locator('.report').first().waitFor();
  assert.deepEqual(await page.locator('.report-where').allInnerTexts(), ['test page', 'news site', 'video player'],
    'only what the next report carries, last received first');
  const rows = {
    test: page.locator('.report', { hasText: 'test page' }),
    digest: page.locator('.report', { hasText: 'news site' }),
    urgent: page.locator('.report', { hasText: 'video player' }),
  };
  assert.deepEqual(await rows.urgent.locator('.chip').allInnerTexts(), ['Urgent']);
  await rows.urgent.getByText('Explicit photo', { exact: true }).waitFor();
  await rows.urgent.getByText('photo · 0.97', { exact: true }).waitFor();
  await rows.urgent.getByText('Sent to your partners').waitFor();
  assert.deepEqual(await rows.digest.locator('.chip').allInnerTexts(), ['Concerning']);
  await rows.digest.getByText('In your next report').waitFor();
  assert.deepEqual(await rows.test.locator('.chip').allInnerTexts(), ['Test', 'Concerning']);
  assert.equal(await rows.test.getByRole('button').count(), 0, 'no False alarm for a test');
  await shoot(page, 'real-reports');

  const mark = async () => (await serverItems('/v1/reports')).find((r) => r.id === 'digest-1').false_alarm;
  await rows.digest.getByRole('button', { name: 'False alarm', exact: true }).click();
  await rows.digest.getByRole('button', { name: 'Undo false alarm' }).waitFor();
  await rows.digest.getByText('Your partners will see this in your next report.').waitFor();
  assert.equal(await mark(), true);
  await shoot(page, 'real-reports-false-alarm');
  await rows.digest.getByRole('button', { name: 'Undo false alarm' }).click();
  await rows.digest.getByRole('button', { name: 'False alarm', exact: true }).waitFor();
  assert.equal(await mark(), false);

  assert.equal((await server('POST', '/v1/reports/send-now')).status, 429, 'the server spaces its reports');
  await closePage(page);
});

test('settings: invites sort and a bad address sends nothing; removing a partner; report frequency and sensitivity', async () => {
  const page = await openSettings();
  const partners = async () => (await serverItems('/v1/partners')).map((p) => p.email).sort();
  await page.getByText('pat@example.org').waitFor();
  await page.getByLabel("Partner's email").fill('not-an-address');
  await page.getByRole('button', { name: 'Invite' }).click();
  await page.getByText("That email doesn't look quite right. Please check it.").waitFor();
  assert.deepEqual(await partners(), ['pat@example.org'], 'a bad address sends nothing');
  await page.getByLabel("Partner's email").fill('Amy@A.io');
  await page.getByRole('button', { name: 'Invite' }).click();
  await page.locator('ul.partners', { hasText: 'amy@a.io' }).waitFor();
  assert.deepEqual(await page.locator('ul.partners .row-label').allInnerTexts(), ['amy@a.io', 'pat@example.org']);
  assert.equal(await page.getByLabel("Partner's email").inputValue(), '');
  assert.deepEqual(await partners(), ['amy@a.io', 'pat@example.org']);

  await page.getByRole('button', { name: 'Remove amy@a.io' }).click();
  await page.getByRole('dialog').getByText('Their invite will be canceled.').waitFor();
  await page.getByRole('dialog').getByRole('button', { name: 'Cancel' }).click();
  assert.deepEqual(await partners(), ['amy@a.io', 'pat@example.org'], 'Cancel sends nothing');
  await page.getByRole('button', { name: 'Remove amy@a.io' }).click();
  await page.getByRole('dialog').getByRole('button', { name: 'Remove' }).click();
  await page.getByRole('button', { name: 'Remove amy@a.io' }).waitFor({ state: 'detached' });
  assert.deepEqual(await partners(), ['pat@example.org']);

  const settings = async () => (await server('GET', '/v1/settings')).body;
  await page.getByText('Your partners get one summary a day.').waitFor();
  await page.getByRole('button', { name: 'Weekly' }).click();
  await page.getByText('Your partners get one summary a week.').waitFor();
  assert.equal((await settings()).digest_freq, 'weekly');
  await page.locator('#digest-hour').selectOption('18');
  await waitUntil(async () => (await settings()).digest_hour === 18, 'the report hour on the server');
  await page.locator('.segmented button[aria-pressed="true"]', { hasText: 'Medium' }).waitFor();
  await page.getByRole('button', { name: 'High' }).click();
  await page.locator('.segmented button[aria-pressed="true"]', { hasText: 'High' }).waitFor();
  assert.equal(await page.getByRole('dialog').count(), 0, 'raising asks nothing');
  assert.deepEqual((await settings()).thresholds, { digest: 0.45, urgent: 0.8 });
  await waitUntil(async () => (await stack.status()).thresholds.digest === 0.45, 'the agent taking the answer\'s cut-offs');
  await page.getByRole('button', { name: 'Medium' }).click();
  await page.getByRole('dialog', { name: 'Lower sensitivity?' }).getByRole('button', { name: 'Lower to Medium' }).click();
  await page.locator('.segmented button[aria-pressed="true"]', { hasText: 'Medium' }).waitFor();
  assert.deepEqual((await settings()).thresholds, { digest: 0.6, urgent: 0.9 });
  await waitUntil(async () => (await stack.status()).thresholds.digest === 0.6, 'the agent taking the answer\'s cut-offs');
  await page.reload();
  await page.getByRole('button', { name: 'Settings' }).click();
  assert.equal(await page.locator('#digest-hour').inputValue(), '18', 'the hour as the server holds it');
  await shoot(page, 'real-settings');
  await closePage(page);
});

test('settings: removing the other device signs it out on the server', async () => {
  const page = await openSettings();
  await page.getByRole('button', { name: 'Remove OTHER-PC' }).click();
  await page.getByRole('dialog').getByText("That device will be signed out. If it's this one, you'll need to sign in again.").waitFor();
  await page.getByRole('dialog').getByRole('button', { name: 'Remove' }).click();
  await page.getByRole('button', { name: 'Remove OTHER-PC' }).waitFor({ state: 'detached' });
  await page.getByRole('button', { name: `Remove ${stack.computerName}` }).waitFor();
  assert.equal((await server('GET', '/v1/devices')).status, 401, 'the removed device is signed out');
  await stack.signInOther();
  assert.deepEqual((await serverItems('/v1/devices')).map((d) => d.name).sort(), ['OTHER-PC', stack.computerName].sort());
  await closePage(page);
});

test('settings: removing this device signs the agent out, and the page returns to sign-in', async () => {
  const page = await openSettings();
  await page.getByRole('button', { name: `Remove ${stack.computerName}` }).click();
  await page.getByRole('dialog').getByRole('button', { name: 'Remove' }).click();
  await page.getByRole('heading', { name: /^Sign in/ }).waitFor();
  assert.equal((await stack.status()).signedIn, false);
  assert.deepEqual((await serverItems('/v1/devices')).map((d) => d.name), ['OTHER-PC']);
  await closePage(page);
  // Signed in again for what follows.
  await stack.signInAgent();
  assert.equal((await stack.agentApi('POST', '/local/onboarding-complete')).status, 200);
});

test('sign out and delete account lead back to sign-in; the deleted account is gone from the server', async () => {
  const page = await openSettings();
  await page.getByRole('button', { name: 'Sign out' }).click();
  await page.getByRole('dialog', { name: 'Sign out?' }).getByRole('button', { name: 'Sign out' }).click();
  await page.getByRole('heading', { name: /^Sign in/ }).waitFor();
  assert.equal((await stack.status()).signedIn, false);

  // The agent was restarted since the server was chosen, so the sign-in starts with the choice again.
  await page.getByRole('button', { name: 'Use a different server' }).click();
  await page.getByLabel('Server address').fill(stack.serverUrl);
  await page.getByRole('button', { name: 'Connect' }).click();
  await page.getByPlaceholder('Username').fill(USERNAME);
  await page.getByPlaceholder('Password').fill(PASSWORD);
  await page.getByRole('button', { name: 'Sign in', exact: true }).click();
  // Signing out ended onboarding: the guided pages come again, with the partner already invited.
  await page.getByRole('heading', { name: 'How it works' }).waitFor();
  await page.getByRole('button', { name: 'Continue' }).click();
  await page.locator('ul.partners', { hasText: 'pat@example.org' }).waitFor();
  await page.getByRole('button', { name: 'Continue' }).click();
  await page.getByRole('button', { name: 'Begin' }).click();
  await page.getByRole('button', { name: 'Settings' }).click();
  await page.getByRole('button', { name: 'Delete account' }).click();
  await page.getByRole('dialog', { name: 'Delete your account?' }).getByRole('button', { name: 'Delete account' }).click();
  await page.getByRole('heading', { name: /^Sign in/ }).waitFor();
  assert.equal((await stack.status()).signedIn, false);
  const login = await stack.serverApi('POST', '/v1/auth/login', { username: USERNAME, password: PASSWORD,
    device: { install_id: 'third', name: 'THIRD', platform: 'windows' } });
  assert.equal(login.status, 401, 'the account is gone');
  await closePage(page);
});
