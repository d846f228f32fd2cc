// States the running stack cannot reach here, against the real agent and local
// server: each test takes the real answer (route.fetch) and changes only the
// members it names — a locked session, a failed sync, partners who confirmed or
// stopped, a 502 on removal, a locked false-alarm mark, a rising "reportsAsk",
// a minute's figures and a metered connection. Everything else is real.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { waitFor } from './support/system.mjs';
import { AccountStack } from './support/account.mjs';
import { launch, openPage, closePage, shoot } from './support/browser.mjs';

let stack;
let browser;

before(async () => {
  stack = new AccountStack();
  await stack.start();
  await stack.signInAgent();
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await stack.stop();
});

const server = (method, path, body) => stack.other(method, path, body);
const waitUntil = (check, what) => waitFor(check, 20000, what);

// Answers the page's GET requests matching `pattern` with the real answer, its body passed through `change`.
async function changeReal(page, pattern, change) {
  await page.route(pattern, async (route) => {
    if (route.request().method() !== 'GET') return route.fallback();
    const real = await route.fetch();
    const body = await real.json();
    return route.fulfill({ response: real, json: change(body, new URL(route.request().url())) });
  });
}

const withStatuses = (statuses) => (body) => ({ ...body, items: body.items.map((p) => ({ ...p, status: statuses[p.email] ?? p.status })) });

test('onboarding: Continue stays off while every partner has stopped (each partner\'s "status" changed)', async () => {
  assert.equal((await server('POST', '/v1/partners', { email: 'pat@example.org' })).status, 200);
  const page = await openPage(browser);
  await changeReal(page, '**/api/v1/partners', withStatuses({ 'pat@example.org': 'stopped' }));
  await page.goto(stack.url);
  await page.getByRole('button', { name: 'Continue' }).click();
  await page.locator('ul.partners', { hasText: 'pat@example.org' }).locator('.chip', { hasText: 'Stopped' }).waitFor();
  assert.equal(await page.getByRole('button', { name: 'Continue' }).isDisabled(), true);

  // The real answer: the invite is pending, which is enough to go on.
  await page.unroute('**/api/v1/partners');
  await page.getByRole('button', { name: 'Back', exact: true }).click();
  await page.getByRole('button', { name: 'Continue' }).click();
  await page.locator('ul.partners .chip', { hasText: 'Pending' }).waitFor();
  await page.getByRole('button', { name: 'Continue' }).click();
  await page.getByRole('button', { name: 'Begin' }).click();
  await page.getByRole('button', { name: 'Settings' }).waitFor();
  await closePage(page);
});

test('home: a locked session ("paused") and a failed sync ("sync.lastResult")', async () => {
  await waitUntil(async () => (await stack.status()).sync.lastAt, 'the first sync');
  const page = await openPage(browser);
  await changeReal(page, '**/api/local/status*', (status) => ({ ...status, paused: 'locked', sync: { ...status.sync, lastResult: 'failed: offline' } }));
  await page.goto(stack.url);
  const monitoring = page.locator('.card').first();
  await monitoring.locator('.chip', { hasText: 'Paused' }).waitFor();
  await monitoring.getByText('Paused while locked.').waitFor();
  await page.getByText(/^Last synced .+ · retrying soon$/).waitFor();
  await shoot(page, 'real-home-paused');
  await closePage(page);
});

test('partners who confirmed and who stopped (each partner\'s "status"); removing one answered 502 keeps it', async () => {
  assert.equal((await server('POST', '/v1/partners', { email: 'zed@a.io' })).status, 200);
  const page = await openPage(browser);
  await changeReal(page, '**/api/v1/partners', withStatuses({ 'pat@example.org': 'active', 'zed@a.io': 'stopped' }));
  await page.goto(stack.url);
  await page.getByText('zed@a.io').waitFor();
  assert.deepEqual(await page.locator('.card', { hasText: 'Partners' }).locator('.chip').allInnerTexts(), ['Active', 'Stopped']);

  // The removal is answered 502 (the server could not e-mail the partner) in place of reaching the server.
  await page.route('**/api/v1/partners/*', (route) => route.fulfill({ status: 502, json: { error: 'email_failed' } }));
  await page.getByRole('button', { name: 'Settings' }).click();
  await page.getByRole('button', { name: 'Remove pat@example.org' }).click();
  await page.getByRole('dialog').getByText("We'll email them to let them know they won't get your reports anymore.").waitFor();
  await page.getByRole('dialog').getByRole('button', { name: 'Remove' }).click();
  await page.getByText("We couldn't email them, so they're still on your list. Please try again later.").waitFor();
  await page.getByRole('button', { name: 'Remove pat@example.org' }).waitFor();
  assert.deepEqual((await server('GET', '/v1/partners')).body.items.map((p) => p.email), ['pat@example.org', 'zed@a.io']);
  await closePage(page);
});

test('reports: a locked mark ("false_alarm" and "false_alarm_locked"); a real 409 once the report went out reloads', async () => {
  await stack.syncOther([{ id: 'digest-1', at: new Date().toISOString(), source: 'news site', category: 'swimwear', score: 0.7, tier: 'digest' }]);
  const page = await openPage(browser);
  const locked = (body) => ({ ...body, items: body.items.map((r) => ({ ...r, false_alarm: true, false_alarm_locked: true })) });
  await changeReal(page, '**/api/v1/reports', locked);
  await page.goto(stack.url + '#reports');
  const row = page.locator('.report', { hasText: 'news site' });
  await row.locator('.chip', { hasText: 'False alarm' }).waitFor();
  await row.getByText('Your partners saw this in a report.').waitFor();
  assert.equal(await row.getByRole('button').count(), 0, 'a locked mark has no button');
  await shoot(page, 'real-reports-locked');

  await page.unroute('**/api/v1/reports');
  await page.getByRole('button', { name: 'Refresh' }).click();
  await row.getByRole('button', { name: 'False alarm', exact: true }).waitFor();
  assert.equal((await server('POST', '/v1/reports/send-now')).status, 200, 'the report goes out meanwhile');
  await row.getByRole('button', { name: 'False alarm', exact: true }).click();
  await page.getByText('Nothing is waiting for your next report.').waitFor();
  assert.equal((await server('GET', '/v1/reports')).body.items[0].false_alarm, false, 'the server refused the late mark');
  await closePage(page);
});

test('a rising "reportsAsk" opens Reports over Settings; one already above 0 at load does not', async () => {
  let asked = 5;
  const page = await openPage(browser);
  await changeReal(page, '**/api/local/status*', (status) => ({ ...status, reportsAsk: status.reportsAsk + asked }));
  let polls = 0;
  page.on('request', (request) => { if (request.url().includes('/api/local/status')) polls += 1; });
  await page.goto(stack.url);
  await page.getByRole('button', { name: 'Settings' }).click();
  await page.getByRole('heading', { name: 'Settings' }).waitFor();
  const seen = polls;
  await waitUntil(() => polls >= seen + 2, 'two more polls');
  assert.equal(await page.getByRole('heading', { name: 'Settings' }).count(), 1, 'still on Settings');
  asked = 6;
  await page.getByRole('heading', { name: 'Flagged events', level: 1 }).waitFor();
  await page.getByRole('button', { name: 'Back to Wendloft' }).click();
  await page.getByRole('button', { name: 'Settings' }).waitFor();
  await closePage(page);
});

// A minute of scanning as the agent writes it in the status.
const MINUTE = {
  at: '2026-12-26T12:00:00.000Z', seconds: 60.0, cpuPct: 3.2, cpuPctAll: 0.41, memMb: 180.5, ticks: 12, changedTicks: 3,
  frames: 4, frameMs: 50.0, marqo: { runs: 2, ms: 301.0, loads: 1 },
  stage2: { model: 's2=freepik', runs: 1, ms: 2000.0, loads: 1, loadMs: 900.0, cues: { marqo: 1, skin: 2, window: 0, always: 0, vision: 3 },
    skipped: 4, overruled: 1, standIns: 2, neutralRule: 'on' },
  ocr: { runs: 1, ms: 600.0 }, windowPasses: 2, seenHits: 1, intervalSeconds: 5, power: 'battery', pipeline: 'flags',
  line: 'stats secs=60 cpu=3.2% cpu-all=0.41% mem=181MB ticks=12 changed=3',
};

test('developer: a minute\'s figures ("minute") and a metered connection ("metered")', async () => {
  const page = await openPage(browser);
  await changeReal(page, '**/api/local/status*', (status, url) =>
    (url.searchParams.get('dev') === '1' ? { ...status, minute: MINUTE, metered: true } : status));
  await page.goto(stack.url);
  await page.getByRole('button', { name: 'Settings' }).click();
  await page.getByRole('button', { name: 'Developer' }).click();
  const now = page.locator('.card', { hasText: 'Now' }).first();
  await now.getByText('3.2%', { exact: true }).waitFor();
  const readouts = Object.fromEntries(await now.locator('.readout').evaluateAll((items) =>
    items.map((item) => [item.querySelector('.readout-name').innerText, item.querySelector('.readout-value').innerText])));
  assert.match(readouts.Memory, /^\d+ MB$/, 'the real memory figure');
  delete readouts.Memory;
  assert.deepEqual(readouts, {
    CPU: '3.2%',
    Scans: '12 (3 with a change)',
    'Frames read': '4 × 12.5 ms',
    'Photos (Marqo)': '2 × 151 ms, loaded 1×',
    'Closer looks (freepik)': '1 × 2000 ms, loaded 1× (900 ms)',
    'Sent by': 'Marqo 1 · skin 2 · window 0 · every 0 · add-on 3',
    'Skipped (Marqo alone)': '4',
    'Add-on overruled (stood in)': '1 (2)',
    'Text read (OCR)': '1 × 600 ms',
    'Window checks': '2',
    'Seen before (no model run)': '1',
    "Last minute's log line": MINUTE.line,
    'Last scored': 'Nothing scored yet.',
  });
  await now.getByText("Wendloft's CPU over the last minute of scanning, as a share of one core (0.41% of the whole PC). Power: battery.").waitFor();
  await page.getByText('Lets the next download use a metered connection (a phone hotspot, a capped plan). This connection is metered. Default: off.').waitFor();
  await shoot(page, 'real-developer-minute');
  await closePage(page);
});
