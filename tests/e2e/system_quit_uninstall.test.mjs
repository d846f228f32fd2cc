// Quitting and uninstalling the whole product: Quit from the tray's menu tells
// the server the screen is off and sends a last heartbeat with sharing false,
// and the agent ends within its deadline; "wendloft --uninstall", with the
// agent running and without it, does the same and removes the log-on entry and
// the "wendloft" link handler.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { withSystem, waitFor, System } from './support/system.mjs';

const QUIT = 'command 2'; // the tray menu's Quit
const QUIT_DEADLINE_MS = 20000;

// The entries a running agent writes: start at log-on and the "wendloft:" link handler.
function entries(system) {
  const mimeapps = join(system.root, 'config', 'mimeapps.list');
  return {
    autostart: existsSync(join(system.root, 'config', 'autostart', 'wendloft.desktop')),
    scheme: existsSync(join(system.root, 'data', 'applications', 'wendloft-scheme.desktop')),
    handler: existsSync(mimeapps) && readFileSync(mimeapps, 'utf8').includes('x-scheme-handler/wendloft='),
  };
}
// A process that has ended: gone, or a zombie its parent has not reaped yet.
function hasEnded(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2).startsWith('Z');
  } catch {
    return true;
  }
}

const ALL_ENTRIES = { autostart: true, scheme: true, handler: true };
const NO_ENTRIES = { autostart: false, scheme: false, handler: false };

// A signed-in agent on this system's devserver whose first heartbeat reached the server.
async function signedInAgent(system) {
  system.signInWithTool(await system.register('leaving.user'));
  const agent = await system.startAgent();
  await waitFor(async () => (await system.serverDevices())[0]?.sharing === 1, 30000, 'a first heartbeat, sharing');
  assert.deepEqual(entries(system), ALL_ENTRIES);
  return agent;
}

// What the server was told last: the screen is off, and the device no longer shares.
// The agent notes in its state that it said so; the uninstall run on its own leaves the state be.
async function assertServerToldOff(system, { noted = true } = {}) {
  const notices = await system.serverNotices();
  assert.deepEqual(notices.at(-1), { source: 'screen', state: 'off' }, JSON.stringify(notices));
  const [device] = await system.serverDevices();
  assert.equal(device.sharing, 0, 'the last heartbeat says sharing false');
  assert.equal(system.readJson('state.json').reportedOff, noted);
}

test('Quit from the tray asks, tells the server the screen is off, syncs and ends in time', async (t) => {
  await withSystem(t, {}, async (system) => {
    const agent = await signedInAgent(system);
    await system.trayAction('contextmenu');
    await system.trayAction(QUIT);
    await system.waitForLog('tray-question Quit Wendloft?');
    const confirmed = Date.now();
    await system.trayAction('answer ok');

    assert.equal(await System.exitOf(agent, QUIT_DEADLINE_MS + 5000), 0);
    assert.ok(Date.now() - confirmed < QUIT_DEADLINE_MS, 'it ended before its deadline');
    const lines = system.logLines();
    assert.equal(lines.filter((line) => line.startsWith('quit-deadline')).length, 0);
    assert.ok(lines.some((line) => line.startsWith('agent-quit')));
    await assertServerToldOff(system);
    // Quitting is no uninstall: the entries stay for the next log-on.
    assert.deepEqual(entries(system), ALL_ENTRIES);
  });
});

test('"wendloft --uninstall" with the agent running ends it and removes its entries', async (t) => {
  await withSystem(t, {}, async (system) => {
    const agent = await signedInAgent(system);
    const uninstall = system.spawnAgent(['--uninstall']);
    assert.equal(await System.exitOf(uninstall, 45000), 0);
    // The run waited for the agent to end: by now its process is gone or a zombie
    // (node may hear of its exit a moment after the run's).
    assert.ok(hasEnded(agent.pid), 'the agent had ended before the run did');
    assert.equal(await System.exitOf(agent, 5000), 0);
    await assertServerToldOff(system);
    assert.deepEqual(entries(system), NO_ENTRIES);
    const lines = system.logLines();
    assert.ok(lines.some((line) => line.startsWith('uninstalled')));
    // The agent answered, so the run itself told the server nothing.
    assert.equal(lines.filter((line) => line.startsWith('monitoring-screen-off reason=uninstall-direct')).length, 0);
  });
});

test('"wendloft --uninstall" without an agent tells the server itself and removes the entries', async (t) => {
  await withSystem(t, {}, async (system) => {
    const agent = await signedInAgent(system);
    process.kill(agent.pid, 'SIGTERM');
    assert.equal(await System.exitOf(agent, 15000), 0);
    assert.deepEqual(entries(system), ALL_ENTRIES);

    const uninstall = system.spawnAgent(['--uninstall']);
    assert.equal(await System.exitOf(uninstall, 45000), 0);
    await system.waitForLog('monitoring-screen-off reason=uninstall-direct ok=true');
    await assertServerToldOff(system, { noted: false });
    assert.deepEqual(entries(system), NO_ENTRIES);
    assert.ok(system.logLines().some((line) => line.startsWith('uninstalled')));
  });
});
