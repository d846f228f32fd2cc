// The whole product for one scenario: wendloft-devserver, the agent under an X
// server of its own with folders of its own, and readers of what a user, a
// partner or the server can see: the data folder's files, the log, the server's
// store, the agent's local API and the screen's windows. Every wait has a
// time-out; every process is ended by its PID at the end, also on failure.
import { spawn, execFile } from 'node:child_process';
import { readFileSync, writeFileSync, mkdirSync, existsSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { Stack, bin, onLines, stop as stopProcess, waitFor } from './stack.mjs';

export { bin, waitFor };
const execFileAsync = promisify(execFile);
export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Processes still running when node ends, whatever ended it: killed by their PID, with
// those that a system's programs started in turn.
const running = new Set();
const liveSystems = new Set();
process.once('exit', () => {
  for (const system of liveSystems) for (const pid of system.ownProcesses()) running.add(pid);
  for (const pid of running) {
    try { process.kill(pid, 'SIGKILL'); } catch { /* already gone */ }
  }
});
function track(child) {
  running.add(child.pid);
  child.once('exit', () => running.delete(child.pid));
  return child;
}

// The requests the agent makes of its server on its own.
const AGENT_ROUTES = ['POST /v1/sync', 'POST /v1/monitoring', 'GET /v1/config', 'GET /v1/model'];

export class System extends Stack {
  constructor(options = {}) {
    super(options);
    this.agentProcesses = [];
    liveSystems.add(this);
  }

  // --- the X server --------------------------------------------------------

  // Starts Xvfb on a free display number (it reports the one it took) and points DISPLAY at it.
  async startScreen({ size = '1920x1080x24', timeoutMs = 15000 } = {}) {
    const xvfb = track(spawn('Xvfb', ['-displayfd', '3', '-screen', '0', size, '-nolisten', 'tcp', '-noreset'],
      { env: this.env, stdio: ['ignore', 'ignore', 'ignore', 'pipe'] }));
    this.screenProcess = xvfb;
    const number = await new Promise((resolve, reject) => {
      let text = '';
      const timer = setTimeout(() => reject(new Error('Xvfb did not report its display')), timeoutMs);
      xvfb.stdio[3].on('data', (chunk) => {
        text += chunk;
        if (text.includes('\n')) {
          clearTimeout(timer);
          resolve(Number(text.trim()));
        }
      });
      xvfb.once('exit', (code) => { clearTimeout(timer); reject(new Error(`Xvfb ended with ${code}`)); });
    });
    this.env.DISPLAY = `:${number}`;
    return this.env.DISPLAY;
  }

  // The titles of the screen's windows (xwininfo's tree), with their ids. A window that goes
  // while xwininfo walks the tree makes it fail: the walk is tried again.
  async windows() {
    let stdout;
    for (let attempt = 1; stdout === undefined; attempt += 1) {
      try {
        ({ stdout } = await execFileAsync('xwininfo', ['-root', '-tree'], { env: this.env, timeout: 10000 }));
      } catch (error) {
        if (attempt >= 5 || !/Bad (Window|Drawable)/.test(String(error.stderr))) throw error;
      }
    }
    const found = [];
    for (const line of stdout.split('\n')) {
      const match = /^\s*(0x[0-9a-f]+) "(.*)":/.exec(line);
      if (match) found.push({ id: match[1], title: match[2] });
    }
    return found;
  }

  // The screen's foreground window (wendloft-e2e-window): show(title, lines) and clear(),
  // each resolved once the X server has the change.
  async startWindows() {
    const child = track(spawn(bin('wendloft-e2e-window'), [], { env: this.env, stdio: ['pipe', 'pipe', 'inherit'] }));
    this.windowProcess = child;
    const answers = [];
    const waiting = [];
    onLines(child.stdout, (line) => {
      if (waiting.length) waiting.shift()(line); else answers.push(line);
    });
    const answer = () => new Promise((resolve, reject) => {
      if (answers.length) return resolve(answers.shift());
      const timer = setTimeout(() => reject(new Error('wendloft-e2e-window did not answer')), 20000);
      waiting.push((line) => { clearTimeout(timer); resolve(line); });
    });
    const command = async (line) => {
      child.stdin.write(line + '\n');
      const reply = await answer();
      if (reply !== 'ok') throw new Error(`wendloft-e2e-window: ${reply}`);
    };
    if ((await answer()) !== 'ok') throw new Error('wendloft-e2e-window did not start');
    return {
      show: (title, lines = []) => command(['show', title, ...lines].join('\t')),
      clear: () => command('clear'),
    };
  }

  // The process id a window names as its owner (_NET_WM_PID), or null.
  async windowPid(id) {
    const { stdout } = await execFileAsync('xprop', ['-id', id, '_NET_WM_PID'], { env: this.env, timeout: 10000 });
    const found = /= (\d+)/.exec(stdout);
    return found ? Number(found[1]) : null;
  }

  async waitForWindow(title, timeoutMs = 30000) {
    return waitFor(async () => (await this.windows()).find((w) => w.title === title), timeoutMs, `a window titled "${title}"`);
  }

  // --- the devserver -------------------------------------------------------

  get serverPort() { return Number(new URL(this.serverUrl).port); }

  async stopServer() {
    await stopProcess(this.serverProcess);
    this.serverProcess = null;
  }

  // The devserver again on its port and data, its agent routes answering `fault`: a status
  // ("500") or "stall" (held until the server stops).
  async startFaultyServer(fault) {
    await this.stopServer();
    const faults = AGENT_ROUTES.flatMap((route) => ['--fault', `${route} ${fault}`]);
    await this.startServer({ port: this.serverPort, extraArgs: faults });
  }

  // Rows of a query on the devserver's store (read only).
  async serverQuery(sql) {
    const { stdout } = await execFileAsync('sqlite3', ['-readonly', '-json', join(this.root, 'server', 'store.db'), sql],
      { timeout: 10000 });
    return stdout.trim() ? JSON.parse(stdout) : [];
  }

  // The flagged events the server holds, oldest first, as the agent sent them.
  async serverEvents() {
    const rows = await this.serverQuery('SELECT event_id, event FROM events ORDER BY seq');
    return rows.map((row) => ({ id: row.event_id, ...JSON.parse(row.event) }));
  }

  async serverDevices() {
    return this.serverQuery('SELECT id, install_id, name, platform, last_sync_at, sharing, os, app_version FROM devices ORDER BY seq');
  }

  async serverNotices() {
    return this.serverQuery('SELECT source, state FROM notices ORDER BY seq');
  }

  // --- the agent's data folder and log ---------------------------------------

  dataPath(name = '') { return join(this.root, 'local', 'Wendloft', name); }
  hasFile(name) { return existsSync(this.dataPath(name)); }
  readText(name) { return this.hasFile(name) ? readFileSync(this.dataPath(name), 'utf8') : null; }
  readJson(name) {
    const text = this.readText(name);
    return text === null ? null : JSON.parse(text);
  }
  queue() { return this.readJson('queue.json') ?? []; }
  log() { return this.readText('wendloft.log') ?? ''; }
  // The log's messages (without time stamp and process id), from `from` (a count of lines) on.
  logLines(from = 0) {
    return this.log().split('\n').filter(Boolean).slice(from).map((line) => line.replace(/^\S+ \[\d+\] /, ''));
  }
  logMark() { return this.log().split('\n').filter(Boolean).length; }

  // Waits for a message that starts with `start` (a text) or matches it (a RegExp), after `from`.
  async waitForLog(start, { from = 0, timeoutMs = 30000 } = {}) {
    const matches = (line) => (typeof start === 'string' ? line.startsWith(start) : start.test(line));
    return waitFor(() => this.logLines(from).find(matches), timeoutMs, `the log line ${start}`);
  }

  // --- the agent -----------------------------------------------------------

  // Starts wendloft (the agent, or another role by `args`) with this system's folders and screen;
  // `program` names another build of it in the build's bin folder.
  spawnAgent(args = [], { program = 'wendloft' } = {}) {
    const child = track(spawn(bin(program), args, { env: this.env, stdio: ['ignore', 'ignore', 'pipe'] }));
    child.stderrText = '';
    child.stderr.on('data', (chunk) => { child.stderrText += chunk; });
    this.agentProcesses.push(child);
    return child;
  }

  // A user who registered and went through onboarding earlier: the account and its device on
  // the server, the token sealed in "token.bin", and "state.json" with the given developer
  // overrides and queued events. Returns the device token.
  async signIn({ username = 'tester', developer = {}, queue = null } = {}) {
    mkdirSync(this.dataPath(), { recursive: true });
    writeFileSync(this.dataPath('state.json'), JSON.stringify({ developer }));
    if (queue) writeFileSync(this.dataPath('queue.json'), JSON.stringify(queue));
    const token = await this.register(username);
    this.signInWithTool(token);
    return token;
  }

  // The agent's scan ticks so far, from its status document.
  async ticks() {
    return (await this.localStatus())?.stats?.ticks ?? 0;
  }

  // Waits until the scanner has ticked `count` more times.
  async waitForTicks(count, timeoutMs = 60000) {
    const start = await this.ticks();
    await waitFor(async () => (await this.ticks()) >= start + count, timeoutMs, `${count} more scan ticks`);
  }

  // The agent, once it answers its local API.
  async startAgent({ waitMs = 20000, program } = {}) {
    const agent = this.spawnAgent([], { program });
    this.agentProcess = agent;
    await waitFor(async () => {
      if (agent.exitCode !== null || agent.signalCode !== null) throw new Error(`the agent ended (${agent.exitCode ?? agent.signalCode}): ${agent.stderrText}`);
      return (await this.pipe('GET', '/local/status')).status === 200;
    }, waitMs, 'the agent to answer');
    return agent;
  }

  async stopAgent() {
    await stopProcess(this.agentProcess);
    this.agentProcess = null;
  }

  // Resolves with the exit code (or signal name) once `child` ends; rejects after `timeoutMs`.
  static async exitOf(child, timeoutMs = 30000) {
    if (child.exitCode !== null || child.signalCode !== null) return child.exitCode ?? child.signalCode;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('the program did not end in time')), timeoutMs);
      child.once('exit', (code, signal) => { clearTimeout(timer); resolve(code ?? signal); });
    });
  }

  // One request over the agent's socket (wendloft-pipe): {status, body}, or {status: 0} without a reply.
  async pipe(method, path, body) {
    const args = [method, path];
    if (body !== undefined) args.push(JSON.stringify(body));
    try {
      const { stdout } = await execFileAsync(bin('wendloft-pipe'), args, { env: this.env, timeout: 15000 });
      return JSON.parse(stdout);
    } catch (error) {
      return { status: 0, body: null };
    }
  }

  async localStatus() {
    const reply = await this.pipe('GET', '/local/status');
    return reply.status === 200 ? reply.body : null;
  }

  // Writes one line to the tray's control FIFO, as a user's click on the tray would be.
  async trayAction(line) {
    const fifo = join(this.root, 'run', 'wendloft-tray-0');
    await waitFor(() => existsSync(fifo) && statSync(fifo).isFIFO(), 10000, 'the tray control FIFO');
    await execFileAsync('sh', ['-c', 'printf "%s\\n" "$1" > "$2"', 'sh', line, fifo], { timeout: 10000 });
  }

  // The running settings windows' processes ("wendloft --settings").
  settingsProcesses() {
    return this.ownProcesses().filter((pid) => {
      try {
        return readFileSync(`/proc/${pid}/cmdline`, 'latin1').split('\0').includes('--settings');
      } catch { return false; }
    });
  }

  // The log, the agent's stderr and the server's lines, for a failed scenario's report.
  report() {
    const agentErrors = this.agentProcesses.map((child) => child.stderrText).filter(Boolean).join('\n');
    return `--- agent log\n${this.log()}\n--- agent stderr\n${agentErrors}\n--- server\n${(this.serverLines || []).join('\n')}\n`;
  }

  async stop() {
    try {
      for (const child of this.agentProcesses) await stopProcess(child);
      await this.stopOwnProcesses();
    } finally {
      await stopProcess(this.windowProcess);
      await stopProcess(this.screenProcess);
      await super.stop();
      liveSystems.delete(this);
    }
  }
}

// Runs `body` with a started system (server, screen), prints what it saw when
// `body` fails, and always ends every process by its PID.
export async function withSystem(t, options, body) {
  const system = new System(options);
  t.after(() => system.stop());
  await system.startScreen(options.screen);
  await system.startServer({ port: options.serverPort ?? 0, extraArgs: options.serverArgs ?? [] });
  try {
    await body(system);
  } catch (error) {
    process.stderr.write(system.report());
    throw error;
  }
}
