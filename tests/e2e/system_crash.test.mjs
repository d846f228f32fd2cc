// Crash safety of the whole product: a signed-in agent flags an explicit search
// every second and syncs each urgent event at once against a slow server, and is
// killed with SIGKILL at random moments, round after round. Every start after a kill reads
// "state.json" and "queue.json" whole and opens its token; no event that ever
// reached "queue.json" is lost: each one is on the server in the end.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { withSystem, waitFor, sleep } from './support/system.mjs';

const ROUNDS = Number(process.env.WENDLOFT_CRASH_ROUNDS ?? 30);
// Words the agent logs when a saved file does not read or the token does not open.
const FAILURE_WORDS = ['state-read-failed', 'queue-damaged', 'moved aside', 'token-key-refused', 'panic'];

// A small seeded generator, so that a failing run's moments can be told and tried again.
function randomFrom(seed) {
  let value = seed >>> 0;
  return () => {
    value = (value * 1664525 + 1013904223) >>> 0;
    return value / 2 ** 32;
  };
}

test('killed at random moments while it flags and syncs, the agent loses no queued event', async (t) => {
  const seed = Number(process.env.WENDLOFT_CRASH_SEED ?? Date.now() % 100000);
  const random = randomFrom(seed);
  // Each sync answered only after 300 ms, so that many kills fall while one is under way.
  await withSystem(t, { computerName: 'CRASH-PC', serverArgs: ['--fault', 'POST /v1/sync delay=300'] }, async (system) => {
    try {
      system.signInWithTool(await system.register('crash.user'));
      // One event for every flag, each one urgent and sent at once, from a tick every second.
      const state = system.readJson('state.json');
      Object.assign(state.developer, {
        sampleIntervalSeconds: 1.0, episodeWindowSeconds: 0.0, thresholds: { digest: 0.5, urgent: 0.7 },
        urgentNeedsTwo: false, reviewNeedsTwo: false, nextCaptureConfirms: false,
      });
      writeFileSync(system.dataPath('state.json'), JSON.stringify(state));
      const windows = await system.startWindows();
      await windows.show('porn videos - google search');

      // Every event id seen in the agent's queue file; the file must read whole each time.
      const queued = new Set();
      const readQueue = () => {
        const text = system.readText('queue.json');
        if (text === null) return [];
        let events;
        try { events = JSON.parse(text); } catch (error) { assert.fail(`queue.json does not read: ${text}`); }
        assert.ok(Array.isArray(events), 'queue.json holds a list');
        for (const event of events) queued.add(event.id);
        return events;
      };
      const checkState = () => {
        const saved = system.readJson('state.json');
        assert.deepEqual(saved.server, { mode: 'selfHosted', baseUrl: system.serverUrl });
        assert.equal(saved.developer.episodeWindowSeconds, 0);
      };

      for (let round = 0; round < ROUNDS; round += 1) {
        const agent = system.spawnAgent();
        const until = Date.now() + 500 + Math.floor(random() * 4500);
        while (Date.now() < until) {
          readQueue();
          await sleep(40);
        }
        assert.equal(agent.exitCode, null, `round ${round}: the agent ended by itself: ${agent.stderrText}`);
        process.kill(agent.pid, 'SIGKILL');
        await waitFor(() => agent.signalCode !== null, 10000, 'the killed agent to end');
        readQueue();
        checkState();
      }

      // A last start, left running: everything queued reaches the server.
      await system.startAgent();
      const delivered = await waitFor(async () => {
        readQueue();
        const onServer = new Set((await system.serverEvents()).map((event) => event.id));
        return [...queued].every((id) => onServer.has(id)) ? onServer : null;
      }, 60000, 'every queued event on the server');
      // A batch sent again after a kill is taken once.
      const stored = (await system.serverEvents()).map((event) => event.id);
      assert.equal(new Set(stored).size, stored.length, 'no event is stored twice');
      await windows.clear();

      const starts = system.logLines().filter((line) => line.startsWith('agent-start '));
      // A kill may come before a start got as far as its first line; most get further.
      assert.ok(starts.length > ROUNDS / 2, `${starts.length} starts`);
      for (const line of starts) assert.match(line, / signed_in=true$/);
      for (const line of system.logLines()) {
        for (const word of FAILURE_WORDS) assert.equal(line.includes(word), false, line);
      }
      assert.ok(queued.size >= 10, `only ${queued.size} events were queued`);
      assert.ok(delivered.size >= queued.size);
      const syncs = system.logLines().filter((line) => line.startsWith('sync-ok ')).length;
      assert.ok(syncs > 0, 'it synced');
      t.diagnostic(`seed ${seed}: ${starts.length} starts, ${queued.size} events queued, ${syncs} rounds synced, ${delivered.size} events on the server`);
    } catch (error) {
      process.stderr.write(`crash seed ${seed} (WENDLOFT_CRASH_SEED)\n`);
      throw error;
    }
  });
});
