// Detection to partner: what the agent sees on its own X screen becomes the
// flagged events the scanner promises, which reach the server's event store on
// the next sync round; a clean screen makes none.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { withSystem, waitFor } from './support/system.mjs';

// The server's tuning: the built-in keyword lists, and explicit words in screen
// text count without an image's support.
const TUNING = { version: 'e2e-words', keywords: { needSupport: false } };

// Holds the fields of a flagged event that the scanner decides (id and time aside).
const decided = ({ category, tier, score, trigger, detail, found, looks, source }) =>
  ({ category, tier, score, trigger, detail, found, looks, source });

test('an explicit search in a title and explicit words on screen: held, confirmed, queued, delivered; a clean screen flags nothing', async (t) => {
  await withSystem(t, {}, async (system) => {
    writeFileSync(join(system.root, 'server', 'tuning.json'), JSON.stringify(TUNING));
    const token = await system.signIn({ developer: { sampleIntervalSeconds: 2, ocrIntervalSeconds: 2 } });
    const screen = await system.startWindows();
    await system.startAgent();
    await system.waitForLog('sync-ok events=0 reason=start');
    await system.waitForLog('tuning updated version=e2e-words');
    await system.waitForLog('keywords explicit=14 context=39');

    // A clean desktop: ticks, and nothing held or flagged.
    await system.waitForTicks(3);
    assert.deepEqual(system.queue(), []);

    // A search for an explicit phrase in the foreground window's title.
    let from = system.logMark();
    await screen.show('porn videos - google search - google chrome');
    await system.waitForLog('held category=sexual review=held raw=0.75 title keyword kw=porn video by=search', { from });
    const first = await waitFor(() => system.queue().length === 1 && system.queue(), 30000, 'the first event in queue.json');
    assert.deepEqual(decided(first[0]), {
      category: 'sexual', tier: 'digest', score: 0.75, trigger: 'keyword', detail: 'porn video', found: 'search', looks: 2,
      source: 'wendloft-e2e-window',
    });
    await system.waitForTicks(3);
    assert.equal(system.queue().length, 1, 'the same episode flags no second event');

    // Explicit words shown on the screen, in a window with an ordinary title.
    await screen.clear();
    await system.waitForTicks(2);
    assert.equal((await system.pipe('POST', '/local/episodes/reset')).status, 200);
    from = system.logMark();
    await screen.show('Notes', ['Tonight: free hentai gallery', 'and nothing else']);
    await system.waitForLog('held category=sexual review=held raw=0.75 screen text keyword kw=hentai by=alone', { from, timeoutMs: 60000 });
    const both = await waitFor(() => system.queue().length === 2 && system.queue(), 30000, 'the second event in queue.json');
    assert.deepEqual(decided(both[1]), {
      category: 'sexual', tier: 'digest', score: 0.75, trigger: 'keyword', detail: 'hentai', found: 'screen_text', looks: 2,
      source: 'wendloft-e2e-window',
    });
    assert.equal(both[0].id, first[0].id);
    assert.notEqual(both[1].id, both[0].id);
    await screen.clear();
    await system.waitForTicks(2);
    assert.deepEqual(await system.serverEvents(), [], 'digest events wait for the next round');

    // The next round (the agent's next start) delivers both, exactly as queued.
    await system.stopAgent();
    from = system.logMark();
    await system.startAgent();
    await system.waitForLog('sync-ok events=2 reason=start pending=0', { from });
    assert.deepEqual(await system.serverEvents(), both);
    assert.deepEqual(system.queue(), []);
    // What the partners' next report is made of.
    const reports = (await system.serverApi('GET', '/v1/reports', null, token)).body.items;
    assert.deepEqual(reports.map((r) => [r.id, r.what, r.tier, r.evidence, r.status]).sort(),
      [[both[0].id, 'sexual', 'digest', 'search', 'next_report'], [both[1].id, 'sexual', 'digest', 'screen_text', 'next_report']].sort());

    // A clean screen afterwards: ticks, and no event anywhere.
    await system.waitForTicks(4);
    assert.equal(system.logLines(from).filter((line) => /^(held|flag) /.test(line)).length, 0);
    assert.deepEqual(system.queue(), []);
    assert.equal((await system.serverEvents()).length, 2);
    assert.match((await system.localStatus()).stats.lastScored ?? '', /nothing flagged/);
  });
});

test('under the built-in rules explicit words on screen alone flag nothing: the scan notes the word and goes on', async (t) => {
  await withSystem(t, {}, async (system) => {
    await system.signIn({ developer: { sampleIntervalSeconds: 2, ocrIntervalSeconds: 2 } });
    const screen = await system.startWindows();
    await system.startAgent();
    await system.waitForLog('sync-ok events=0 reason=start');
    await system.waitForLog('tuning none');
    const from = system.logMark();
    await screen.show('Notes', ['Tonight: free hentai gallery', 'and nothing else']);
    await waitFor(async () => /sexual=0\.00 .* kw=~hentai$/.test((await system.localStatus()).stats.lastScored ?? ''), 30000,
      'the scan to note the word');
    await system.waitForTicks(3);
    assert.deepEqual(system.logLines(from).filter((line) => /^(held|flag) /.test(line)), []);
    assert.deepEqual(system.queue(), []);
  });
});
