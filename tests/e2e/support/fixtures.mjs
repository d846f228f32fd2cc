// A status document of the agent's shape, for pages whose state the running stack
// cannot reach yet; each test changes only the members it names.
export function statusDocument(changes = {}) {
  const base = {
    version: '0.3.2', devBuild: true, signedIn: true, onboardingComplete: true,
    server: { mode: 'selfHosted', baseUrl: 'http://127.0.0.1:8080' },
    managedUrl: 'https://api.wendloft.app',
    signIn: { server: { mode: 'selfHosted', baseUrl: 'http://127.0.0.1:8080' }, auth: 'local', awaitingBrowser: false, error: null },
    paused: null, capturing: true,
    stats: { outputs: 1, healthy: 1, lastScanAt: '2026-12-26T11:59:50Z', lastChangeAt: '2026-12-26T11:59:40Z',
      framesAnalyzed: 40, regionsScored: 12, stage2Runs: 3, ocrRuns: 5, model: 'marqo int8', ocr: 'tesseract 5.3',
      lastScored: null, ticks: 40, changedTicks: 10 },
    testMode: false, testUntil: null, thresholds: { digest: 0.6, urgent: 0.9 }, queue: 2,
    sync: { lastAt: '2026-12-26T11:58:00Z', lastResult: 'ok' },
    memory: { workingSetMb: 181.4, privateMb: 150.2 }, os: 'Linux', device: 'TEST-PC', reportsAsk: 0,
    developer: { thresholds: null, episodeWindowSeconds: null, stage2Mode: null, stage2Model: null, meteredDownloads: false,
      sampleIntervalSeconds: null, windowCheckSeconds: null },
  };
  return { ...base, ...changes };
}

export const effective = {
  thresholds: { digest: 0.6, urgent: 0.9 }, windowSeconds: 120, intervalSeconds: 5, sampleIntervalSeconds: 5,
  stage2Mode: 'flags', stage2Model: 'freepik', marqoGate: 0.15000000596046448, skinGate: 0.3499999940395355,
  stage2PerMinute: 6, keepLoadedSeconds: 150, backoffMarqoHits: false, ocrIntervalSeconds: 30, ocrTitleSeconds: 10,
  windowCheckSeconds: 30, suggestiveHead: true, logRegions: false, urgentNeedsTwo: true, reviewNeedsTwo: true,
  nextCaptureConfirms: true, neutralOverrules: true, neutralOverrulesFrom: 0.95,
};

export function devExtras(changes = {}) {
  return {
    effective, minute: null,
    tuning: { version: null, checkedAt: null, note: null, json: null },
    models: [
      { slot: 'win-marqo', title: 'Photos (Marqo)', version: null, source: 'installer', note: null },
      { slot: 'win-freepik', title: 'Closer look (Freepik)', version: null, source: 'installer', note: null },
      { slot: 'win-mobilenet', title: 'Closer look (MobileNet)', version: null, source: 'not checked', note: null },
    ],
    metered: false,
    ...changes,
  };
}

// Serves the status (a function of the request's query) and the server lists for a page.
export async function serveAccount(page, { status, partners = [], settings, devices = [], reports = [] }) {
  const state = { status, partners, settings: settings || { digest_freq: 'daily', digest_hour: 9, thresholds: { digest: 0.6, urgent: 0.9 } }, devices, reports, requests: [] };
  await page.route('**/api/**', async (route) => {
    const request = route.request();
    const path = new URL(request.url()).pathname.replace(/^\/api/, '');
    const query = new URL(request.url()).search;
    const body = request.postData() ? JSON.parse(request.postData()) : undefined;
    state.requests.push({ method: request.method(), path, query, body });
    const json = (value, status = 200) => route.fulfill({ status, contentType: 'application/json', body: JSON.stringify(value) });
    if (path === '/local/status') {
      const doc = typeof state.status === 'function' ? state.status(query) : state.status;
      return json(query.includes('dev=1') ? { ...doc, ...devExtras(doc.devOverrides || {}) } : doc);
    }
    if (path === '/v1/partners' && request.method() === 'GET') return json({ items: state.partners });
    if (path === '/v1/settings' && request.method() === 'GET') return json(state.settings);
    if (path === '/v1/devices' && request.method() === 'GET') return json({ items: state.devices });
    if (path === '/v1/reports' && request.method() === 'GET') return json({ items: state.reports, days: 30 });
    if (state.handler) {
      const answered = await state.handler(request.method(), path, body, json);
      if (answered !== false) return undefined;
    }
    return json({});
  });
  return state;
}
