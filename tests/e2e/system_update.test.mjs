// Self-update of the whole product: the update test agent (the agent with its
// feed on this build folder's loopback port and key) against the devserver's
// updates folder. A newer, correctly signed installer is downloaded, checked
// and started with exactly its arguments, and can stop the agent the way a setup
// program does; a tampered feed or installer is refused with the update log
// words and nothing is started.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash, createPrivateKey, createPublicKey, sign } from 'node:crypto';
import { chmodSync, existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { withSystem, waitFor, System } from './support/system.mjs';
import { bin, buildDir } from './support/stack.mjs';

const program = 'wendloft-update-test-agent';
const feed = JSON.parse(readFileSync(join(buildDir, 'update-test', 'feed.json'), 'utf8'));
const serverPort = Number(new URL(feed.base).port);

// The build folder's test key: an Ed25519 seed, read as a PKCS#8 key.
const key = createPrivateKey({
  key: Buffer.concat([Buffer.from('302e020100300506032b657004220420', 'hex'),
    Buffer.from(readFileSync(feed.seedFile, 'utf8').trim(), 'hex')]),
  format: 'der',
  type: 'pkcs8',
});

function signedManifest(version, installer) {
  const manifest = {
    version,
    file: `WendloftSetup-${version}.exe`,
    sha256: createHash('sha256').update(installer).digest('hex'),
    bytes: installer.length,
  };
  const message = `wendloft-update windows ${manifest.version} ${manifest.file} ${manifest.sha256} ${manifest.bytes}`;
  return { ...manifest, signature: sign(null, Buffer.from(message), key).toString('hex') };
}

// An installer that writes how it was started, one argument a line, to `record`.
const installerFor = (record) => Buffer.from(
  `#!/bin/sh\nfor arg in "$0" "$@"; do printf '%s\\n' "$arg"; done > '${record}.part'\nmv '${record}.part' '${record}'\n`);

// Puts the feed (any JSON value) and the installer into the devserver's updates folder.
function publish(system, feedValue, file, installer) {
  const folder = join(system.root, 'server', 'updates');
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, file), installer);
  chmodSync(join(folder, file), 0o755);
  writeFileSync(join(folder, 'windows.json'), JSON.stringify(feedValue));
}

// The devserver's request lines for the installer.
const installerRequests = (system) => (system.serverLines || []).filter((line) => line.startsWith('GET /updates/WendloftSetup-'));

const updatesHeld = (system) => (system.hasFile('updates') ? readdirSync(system.dataPath('updates')).sort() : []);

test('the test agent trusts this build folder\'s key', () => {
  const publicKey = createPublicKey(key).export({ format: 'der', type: 'spki' }).subarray(-32).toString('hex');
  assert.equal(publicKey, feed.publicKey);
});

test('a newer signed installer is downloaded, checked and started with its arguments only', async (t) => {
  await withSystem(t, { serverPort }, async (system) => {
    const record = join(system.root, 'installer-started.txt');
    const installer = installerFor(record);
    const manifest = signedManifest('0.3.3', installer);
    publish(system, manifest, manifest.file, installer);
    await system.startAgent({ program });

    await system.waitForLog('update-installing version=0.3.3');
    await waitFor(() => existsSync(record), 20000, 'the installer to start');
    const installed = system.dataPath(join('updates', 'WendloftSetup-0.3.3.exe'));
    assert.deepEqual(readFileSync(record, 'utf8').split('\n').filter(Boolean), [
      installed, '/VERYSILENT', '/SUPPRESSMSGBOXES', '/NORESTART', '/SP-', `/LOG=${system.dataPath('update-install.log')}`,
    ]);
    assert.deepEqual(readFileSync(installed), installer);
    assert.deepEqual(updatesHeld(system), ['WendloftSetup-0.3.3.exe']);
    assert.deepEqual(installerRequests(system), ['GET /updates/WendloftSetup-0.3.3.exe 200']);
    assert.equal(system.logLines().filter((line) => line.startsWith('update-failed')).length, 0);
  });
});

test('the started installer stops the agent as a setup program does: a last heartbeat, no notice, the agent ends', async (t) => {
  await withSystem(t, { serverPort }, async (system) => {
    system.signInWithTool(await system.register('updating.user'));
    const stopped = join(system.root, 'stop-for-update.txt');
    const installer = Buffer.from(`#!/bin/sh\n'${bin(program)}' --stop-for-update\necho "$?" > '${stopped}'\n`);
    const manifest = signedManifest('0.3.3', installer);
    publish(system, manifest, manifest.file, installer);
    const agent = await system.startAgent({ program });

    assert.equal(await System.exitOf(agent, 30000), 0);
    await waitFor(() => existsSync(stopped), 30000, 'the hand-off run to end');
    assert.equal(readFileSync(stopped, 'utf8').trim(), '0');
    const lines = system.logLines();
    const installing = lines.indexOf('update-installing version=0.3.3');
    const lastRound = lines.findIndex((line) => line.startsWith('sync-ok ') && line.includes(' reason=update '));
    assert.ok(installing >= 0 && lastRound > installing, lines.join('\n'));
    assert.ok(lines.indexOf('agent-stop-for-update') > lastRound);
    // That last round still says the screen is shared; the server hears of no "off".
    const [device] = await system.serverDevices();
    assert.equal(device.sharing, 1);
    assert.deepEqual((await system.serverNotices()).filter((notice) => notice.state === 'off'), []);
  });
});

const refusals = [
  {
    name: 'a feed changed after signing (another version) is refused as badly signed',
    tamper: (manifest) => ({ ...manifest, version: '0.3.4', file: 'WendloftSetup-0.3.4.exe' }),
    expect: () => 'update-failed bad-signature',
    downloads: 0,
  },
  {
    name: 'a feed whose signature was cut short is refused',
    tamper: (manifest) => ({ ...manifest, signature: manifest.signature.slice(2) }),
    expect: () => 'update-failed bad-signature',
    downloads: 0,
  },
  {
    name: 'a feed that is no manifest is a bad feed',
    tamper: (manifest) => [manifest.version, manifest.file, manifest.sha256, manifest.bytes],
    expect: () => 'update-failed bad-feed',
    downloads: 0,
  },
  {
    name: 'an installer changed after signing is downloaded, refused and deleted',
    tamperInstaller: (installer) => Buffer.concat([installer.subarray(0, -2), Buffer.from('#\n')]),
    expect: (installer) => `update-failed version=0.3.3 download status=Ok(200) bytes=${installer.length}`,
    downloads: 1,
  },
];

for (const refusal of refusals) {
  test(refusal.name, async (t) => {
    await withSystem(t, { serverPort }, async (system) => {
      const record = join(system.root, 'installer-started.txt');
      const installer = installerFor(record);
      const manifest = signedManifest('0.3.3', installer);
      const served = refusal.tamperInstaller ? refusal.tamperInstaller(installer) : installer;
      publish(system, refusal.tamper ? refusal.tamper(manifest) : manifest, manifest.file, served);
      await system.startAgent({ program });

      // The pass ends with its one line; a launch would have come before it ended.
      await system.waitForLog(refusal.expect(installer));
      const lines = system.logLines();
      assert.equal(lines.filter((line) => line.startsWith('update-')).length, 1, lines.join('\n'));
      assert.equal(existsSync(record), false, 'nothing was started');
      assert.deepEqual(updatesHeld(system).filter((name) => name.startsWith('WendloftSetup-')), []);
      assert.equal(installerRequests(system).length, refusal.downloads);
    });
  });
}
