// First run of the whole product: an agent without any state opens the settings
// window by itself; the page registers an account on the local server and goes
// through onboarding; the server lists the device and the agent captures.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { withSystem, waitFor } from './support/system.mjs';
import { launch, openPage, closePage } from './support/browser.mjs';

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser.close(); });

test('first run: the window opens, the page registers and onboards, the server lists the device, the agent captures', async (t) => {
  await withSystem(t, { computerName: 'FIRST-PC' }, async (system) => {
    await system.startWebHost();
    await system.startAgent();

    // Nothing saved yet: the agent opens the settings window on its own screen.
    const window = await system.waitForWindow('Wendloft', 60000);
    assert.deepEqual(system.settingsProcesses(), [await system.windowPid(window.id)], 'the window of the one settings process');
    const first = await system.localStatus();
    assert.equal(first.signedIn, false);
    assert.equal(first.onboardingComplete, false);
    assert.equal(system.hasFile('token.bin'), false);

    const page = await openPage(browser, system.url);
    await page.getByRole('heading', { name: 'Sign in to Wendloft' }).waitFor();
    await page.getByRole('button', { name: 'Use a different server' }).click();
    await page.getByLabel('Server address').fill(system.serverUrl);
    await page.getByRole('button', { name: 'Connect' }).click();
    await page.getByRole('button', { name: 'New here? Create an account' }).click();
    await page.getByPlaceholder('Your name').fill('First User');
    await page.getByPlaceholder('Username').fill('first.user');
    await page.getByPlaceholder('Password').fill('a-long-password');
    await page.getByRole('button', { name: 'Create account' }).click();

    await page.getByRole('heading', { name: 'How it works' }).waitFor();
    await page.getByRole('button', { name: 'Continue' }).click();
    await page.getByRole('heading', { name: 'Accountability partners' }).waitFor();
    await page.getByLabel("Partner's email").fill('partner@example.org');
    await page.getByLabel("Partner's email").press('Enter');
    await page.getByText('partner@example.org').waitFor();
    await page.getByRole('button', { name: 'Continue' }).click();
    await page.getByRole('heading', { name: "It's time for a change" }).waitFor();
    await page.getByRole('button', { name: 'Begin' }).click();
    await page.getByRole('button', { name: 'Settings' }).waitFor();
    await closePage(page);

    // The server holds the account's one device, named after the computer, with a heartbeat.
    const devices = await waitFor(async () => {
      const rows = await system.serverDevices();
      return rows.length === 1 && rows[0].last_sync_at ? rows : null;
    }, 30000, 'the device and its first heartbeat on the server');
    assert.equal(devices[0].name, 'FIRST-PC');
    assert.equal(devices[0].platform, 'windows');
    assert.equal(devices[0].app_version, '0.3.2');
    const [account] = await system.serverQuery("SELECT username FROM accounts");
    assert.equal(account.username, 'first.user');
    const partners = await system.serverQuery('SELECT email, status FROM partners');
    assert.deepEqual(partners.map((p) => p.email), ['partner@example.org']);

    // The agent: signed in to that server, onboarded, capturing its screen; the token sealed.
    const status = await waitFor(async () => {
      const now = await system.localStatus();
      return now && now.signedIn && now.capturing === true ? now : null;
    }, 30000, 'the agent signed in and capturing');
    assert.equal(status.onboardingComplete, true);
    assert.deepEqual(status.server, { mode: 'selfHosted', baseUrl: system.serverUrl });
    assert.equal(status.paused, null);
    assert.equal(system.hasFile('token.bin'), true);
    const state = system.readJson('state.json');
    assert.equal(state.onboardingComplete, true);
    assert.deepEqual(state.server, { mode: 'selfHosted', baseUrl: system.serverUrl });
    await system.waitForLog('capturing=true');
  });
});
