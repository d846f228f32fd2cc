// Settings page figures, one run: first contentful paint and the first drawn status
// through wendloft-webhost; a status poll's round trip from the page (median, p95 of
// 200) against as many direct exchanges on the agent's socket from node.
// Run: node bench/web_page.mjs   (WENDLOFT_BUILD_DIR names the build folder)
import { createRequire } from 'node:module';
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import net from 'node:net';
import { Stack } from '../tests/e2e/support/stack.mjs';

const require = createRequire(new URL('../tests/e2e/package.json', import.meta.url));
const { chromium } = require('playwright-core');
const ROUNDS = 200;

function summary(times) {
  const sorted = [...times].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return `median ${at(0.5).toFixed(2)} ms, p95 ${at(0.95).toFixed(2)} ms`;
}

// One request on the agent's socket: the JSON request, end of writing, the whole reply.
function exchange(socketPath, message) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    const socket = net.connect({ path: socketPath }, () => socket.end(message));
    socket.on('data', (chunk) => chunks.push(chunk));
    socket.on('end', () => resolve(Buffer.concat(chunks).toString('utf8')));
    socket.on('error', reject);
  });
}

const stack = new Stack();
try {
  await stack.startServer();
  await stack.startWebHost();
  if (!(await stack.startAgent())) throw new Error('the agent does not answer /local/status');
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox', '--disable-gpu'] });
  const page = await browser.newPage();
  const started = Date.now();
  await page.goto(stack.url);
  await page.getByRole('heading', { name: 'Sign in to Wendloft' }).waitFor();
  const drawn = Date.now() - started;
  const paint = await page.evaluate(() => new Promise((resolve) => {
    new PerformanceObserver((list) => {
      const entry = list.getEntries().find((e) => e.name === 'first-contentful-paint');
      if (entry) resolve(entry.startTime);
    }).observe({ type: 'paint', buffered: true });
    setTimeout(() => resolve(NaN), 2000);
  }));
  console.log(`first contentful paint ${paint.toFixed(1)} ms; first drawn status ${drawn} ms after navigation`);

  const fromPage = await page.evaluate(async (rounds) => {
    const times = [];
    for (let i = 0; i < rounds; i++) {
      const begin = performance.now();
      await api('GET', '/local/status');
      times.push(performance.now() - begin);
    }
    return times;
  }, ROUNDS);
  console.log(`poll from the page (${ROUNDS}): ${summary(fromPage)}`);
  await browser.close();

  const runFolder = stack.env.XDG_RUNTIME_DIR;
  const socketName = readdirSync(runFolder).find((name) => name.startsWith('tessarn-agent-'));
  if (socketName) {
    const socketPath = join(runFolder, socketName);
    const message = JSON.stringify({ method: 'GET', path: '/local/status', body: null });
    const direct = [];
    for (let i = 0; i < ROUNDS; i++) {
      const begin = performance.now();
      await exchange(socketPath, message);
      direct.push(performance.now() - begin);
    }
    console.log(`direct on the agent's socket (${ROUNDS}): ${summary(direct)}`);
  } else {
    console.log("direct on the agent's socket: no socket found in the runtime folder");
  }
} finally {
  await stack.stop();
}
