// Token refused: the user removes this device on the server from another one;
// the agent's next server call is answered 401 and signs it out: the token and
// the queued events are gone, the tray shows it, the page asks to sign in, and
// the settings window opens from the tray and by itself at the next start.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { withSystem, waitFor } from './support/system.mjs';
import { launch, openPage, closePage } from './support/browser.mjs';

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser.close(); });

// From the user's other device: the agent's device is removed from the account.
async function removeFromOtherDevice(system, username, deviceName) {
  const other = await system.serverApi('POST', '/v1/auth/login', { username, password: 'correct-horse',
    device: { install_id: 'other-device', name: 'OTHER', platform: 'windows' } });
  assert.equal(other.status, 200);
  const devices = (await system.serverApi('GET', '/v1/devices', null, other.body.token)).body.items;
  const agentDevice = devices.find((device) => device.name === deviceName);
  assert.equal((await system.serverApi('DELETE', `/v1/devices/${agentDevice.id}`, null, other.body.token)).status, 204);
}

test('a 401 signs the agent out: token.bin gone, queue emptied, tray and page signed out, the window opens', async (t) => {
  await withSystem(t, { computerName: 'REVOKED-PC' }, async (system) => {
    await system.startWebHost();
    await system.signIn({ username: 'revoked', developer: { sampleIntervalSeconds: 2 } });
    const screen = await system.startWindows();
    await system.startAgent();
    await system.waitForLog('sync-ok events=0 reason=start');
    await system.waitForLog('tray-status Wendloft: monitoring on');
    assert.deepEqual(system.settingsProcesses(), [], 'signed in and onboarded: no window at start');

    // A flagged event waits in the queue for the next round.
    await screen.show('porno clips - bing');
    await waitFor(() => system.queue().length === 1, 30000, 'an event in queue.json');
    await screen.clear();

    await removeFromOtherDevice(system, 'revoked', 'REVOKED-PC');

    // The page's first server request through the agent is refused.
    const from = system.logMark();
    const page = await openPage(browser, system.url);
    await page.getByRole('heading', { name: 'Sign in to Wendloft' }).waitFor({ timeout: 30000 });
    await system.waitForLog('auth-signed-out reason=unauthorized', { from });
    const lines = system.logLines(from);
    const dropped = lines.indexOf('queue-dropped count=1 reason=unauthorized');
    const signedOut = lines.indexOf('auth-signed-out reason=unauthorized');
    assert.ok(dropped >= 0 && dropped < signedOut, 'the queued event is dropped before the sign-out is logged');
    await system.waitForLog('tray-status Wendloft: not signed in', { from });
    await system.waitForLog('scan-paused signed out', { from });
    await closePage(page);

    assert.equal(system.hasFile('token.bin'), false);
    assert.deepEqual(system.queue(), []);
    const state = system.readJson('state.json');
    assert.equal(state.onboardingComplete, false);
    assert.deepEqual(state.server, { mode: 'selfHosted', baseUrl: system.serverUrl }, 'the server choice stays');
    const status = await system.localStatus();
    assert.equal(status.signedIn, false);
    assert.equal(status.queue, 0);
    assert.deepEqual(await system.serverEvents(), [], 'the dropped event never reached the server');

    // A click on the tray opens the settings window.
    await system.trayAction('select');
    const window = await system.waitForWindow('Wendloft', 60000);
    assert.deepEqual(system.settingsProcesses(), [await system.windowPid(window.id)]);

    // Started again (the next log-on), the signed-out agent opens the window by itself.
    for (const pid of system.settingsProcesses()) process.kill(pid, 'SIGTERM');
    await waitFor(async () => system.settingsProcesses().length === 0 && !(await system.windows()).some((w) => w.title === 'Wendloft'),
      15000, 'the settings window to close');
    await system.stopAgent();
    await system.startAgent();
    const reopened = await system.waitForWindow('Wendloft', 60000);
    assert.deepEqual(system.settingsProcesses(), [await system.windowPid(reopened.id)]);
    assert.equal((await system.localStatus()).signedIn, false);
  });
});

test('a device removed while the agent was off: the start round is refused, the queued event dropped, the agent signed out', async (t) => {
  await withSystem(t, { computerName: 'OFF-PC' }, async (system) => {
    const event = { id: '33333333-3333-4333-8333-333333333333', at: '2026-12-26T08:00:00.000Z', source: 'chrome',
      category: 'sexual', score: 0.75, tier: 'digest', trigger: 'keyword', detail: 'nsfw', found: 'search', looks: 2 };
    await system.signIn({ username: 'offline', queue: [event] });
    await removeFromOtherDevice(system, 'offline', 'OFF-PC');
    await system.startAgent();
    await system.waitForLog('scan-paused signed out');
    const lines = system.logLines();
    const order = ['sync-unauthorized reason=start pending=1', 'queue-dropped count=1 reason=unauthorized',
      'auth-signed-out reason=unauthorized'].map((line) => lines.indexOf(line));
    assert.ok(order[0] >= 0 && order[0] < order[1] && order[1] < order[2], `in order: ${order}`);
    await system.waitForLog('tray-status Wendloft: not signed in');
    assert.equal(system.hasFile('token.bin'), false);
    assert.deepEqual(system.queue(), []);
    assert.deepEqual(await system.serverEvents(), []);
    assert.equal((await system.localStatus()).signedIn, false);
  });
});
