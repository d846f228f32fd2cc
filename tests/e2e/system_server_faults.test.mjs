// Server faults: while the agent flags events, its server goes away, answers
// 500, then holds its requests past the agent's time-out, then comes back on its
// data. The events stay in "queue.json" through every failed round and reach
// the server once it is back: none lost, none twice.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withSystem, waitFor } from './support/system.mjs';

// Searches whose explicit words the scanner flags; each is a new episode after a reset.
const SEARCHES = ['porn videos - google search', 'hentai art - bing', 'nsfw pictures at duckduckgo', 'blowjob - yahoo search'];

test('events flagged while the server is down, failing or stalling stay queued and are delivered once, when it is back', async (t) => {
  await withSystem(t, {}, async (system) => {
    // Review at 0.6 and urgent at 0.7: every keyword flag (0.75) is urgent and asks for a round at once.
    await system.signIn({ developer: { sampleIntervalSeconds: 2, thresholds: { digest: 0.6, urgent: 0.7 } } });
    const screen = await system.startWindows();
    await system.startAgent();
    await system.waitForLog('sync-ok events=0 reason=start');
    await system.waitForLog('model-none slot=win-freepik');

    // Shows one search until its event is flagged and its round has ended; the round's log line.
    const flag = async (title) => {
      assert.equal((await system.pipe('POST', '/local/episodes/reset')).status, 200);
      const from = system.logMark();
      await screen.show(title);
      await system.waitForLog('flag category=sexual tier=urgent score=0.75 title keyword', { from });
      const round = await system.waitForLog(/^sync-\S+ (events=\d+ )?reason=urgent/, { from, timeoutMs: 60000 });
      await screen.clear();
      return round;
    };
    const queuedIds = () => system.queue().map((event) => event.id);

    await system.stopServer();
    assert.equal(await flag(SEARCHES[0]), 'sync-failed reason=urgent pending=1');
    assert.equal(system.queue().length, 1);

    await system.startFaultyServer('500');
    assert.equal(await flag(SEARCHES[1]), 'sync-failed reason=urgent pending=2');
    assert.ok(system.serverLines.includes('POST /v1/sync 500'), 'the round reached the failing server');

    await system.startFaultyServer('stall');
    const asked = Date.now();
    assert.equal(await flag(SEARCHES[2]), 'sync-failed reason=urgent pending=3');
    assert.ok(Date.now() - asked >= 25000, 'the round waited for its time-out');
    await system.stopServer();

    // All three still in the file, whole, each once, urgent and confirmed by a second capture.
    const queued = system.readJson('queue.json');
    assert.equal(new Set(queuedIds()).size, 3);
    assert.deepEqual(queued.map((event) => [event.tier, event.looks, event.detail]),
      [['urgent', 2, 'porn video'], ['urgent', 2, 'hentai'], ['urgent', 2, 'nsfw']]);

    // The server back on its port and data: the next round delivers every event, once.
    await system.startServer({ port: system.serverPort });
    assert.deepEqual(await system.serverEvents(), []);
    assert.equal(await flag(SEARCHES[3]), 'sync-ok events=4 reason=urgent pending=0');
    assert.deepEqual(system.queue(), []);
    const delivered = await system.serverEvents();
    assert.equal(delivered.length, 4);
    assert.equal(new Set(delivered.map((event) => event.id)).size, 4, 'event ids are unique on the server');
    assert.deepEqual(delivered.slice(0, 3), queued, 'the queued events arrive as they were queued');
    assert.equal(delivered[3].detail, 'blowjob');

    // Later rounds send nothing again.
    await system.stopAgent();
    const from = system.logMark();
    await system.startAgent();
    await system.waitForLog('sync-ok events=0 reason=start pending=0', { from });
    assert.equal((await system.serverEvents()).length, 4);
  });
});
