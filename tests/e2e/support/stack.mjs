// The real stack for one test file: wendloft-devserver, the agent (wendloft) with
// folders of its own, and wendloft-webhost with a recording xdg-open first on PATH.
// Everything is stopped by its PID.
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, writeFileSync, readFileSync, readdirSync, existsSync, chmodSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { once } from 'node:events';

export const buildDir = resolve(process.env.WENDLOFT_BUILD_DIR || new URL('../../../build', import.meta.url).pathname);
export const bin = (name) => join(buildDir, 'bin', name);

// Calls `handle` with each whole line that `stream` gives.
export function onLines(stream, handle) {
  let buffered = '';
  stream.on('data', (chunk) => {
    buffered += chunk;
    let end;
    while ((end = buffered.indexOf('\n')) >= 0) {
      const line = buffered.slice(0, end);
      buffered = buffered.slice(end + 1);
      handle(line);
    }
  });
}

// Starts a program that prints "port=N" on its first line; resolves with that port.
function startListening(program, args, env) {
  const child = spawn(program, args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
  const lines = [];
  const port = new Promise((resolvePort, reject) => {
    onLines(child.stdout, (line) => {
      lines.push(line);
      const found = /port=(\d+)/.exec(line);
      if (found) resolvePort(Number(found[1]));
    });
    child.on('exit', (code) => reject(new Error(`${program} ended with ${code} before it listened`)));
  });
  child.stderr.on('data', () => {});
  return { child, port, lines };
}

// Ends a child by its PID: SIGTERM, then SIGKILL after 5 s.
export async function stop(child) {
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  process.kill(child.pid, 'SIGTERM');
  const timer = setTimeout(() => { if (child.exitCode === null) process.kill(child.pid, 'SIGKILL'); }, 5000);
  await once(child, 'exit').catch(() => {});
  clearTimeout(timer);
}

export async function waitFor(check, timeoutMs, what) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

export class Stack {
  constructor({ auth = 'local', computerName = 'TEST-PC' } = {}) {
    this.auth = auth;
    this.computerName = computerName;
    this.root = mkdtempSync(join(tmpdir(), 'wendloft-e2e-'));
    for (const folder of ['local', 'run', 'config', 'data', 'home', 'server', 'bin']) mkdirSync(join(this.root, folder));
    chmodSync(join(this.root, 'run'), 0o700);
    this.openedFile = join(this.root, 'opened.txt');
    const opener = join(this.root, 'bin', 'xdg-open');
    writeFileSync(opener, `#!/bin/sh\nprintf '%s\\n' "$*" >> '${this.openedFile}'\n`);
    chmodSync(opener, 0o755);
    this.env = {
      PATH: `${join(this.root, 'bin')}:${process.env.PATH}`,
      LOCALAPPDATA: join(this.root, 'local'),
      XDG_RUNTIME_DIR: join(this.root, 'run'),
      XDG_CONFIG_HOME: join(this.root, 'config'),
      XDG_DATA_HOME: join(this.root, 'data'),
      HOME: join(this.root, 'home'),
      COMPUTERNAME: computerName,
      TZ: 'UTC',
      no_proxy: '127.0.0.1,localhost,::1',
      NO_PROXY: '127.0.0.1,localhost,::1',
    };
  }

  // Port 0 picks a free one; a given port restarts the server where it was.
  async startServer({ port = 0, extraArgs = [] } = {}) {
    const server = startListening(bin('wendloft-devserver'),
      ['--port', String(port), '--data', join(this.root, 'server'), '--auth', this.auth, ...extraArgs], this.env);
    this.serverProcess = server.child;
    this.serverLines = server.lines;
    this.serverUrl = `http://127.0.0.1:${await server.port}`;
  }

  async startWebHost() {
    const host = startListening(bin('wendloft-webhost'), ['--port', '0'], this.env);
    this.hostProcess = host.child;
    this.hostLines = host.lines;
    this.url = `http://127.0.0.1:${await host.port}/`;
  }

  // Starts the agent and waits until the web host reaches it; false when it never answers.
  async startAgent({ waitMs = 10000 } = {}) {
    const agent = spawn(bin('wendloft'), [], { env: this.env, stdio: 'ignore' });
    this.agentProcess = agent;
    try {
      await waitFor(async () => {
        if (agent.exitCode !== null) throw new Error('the agent ended');
        return (await this.status()) !== null;
      }, waitMs, 'the agent');
      return true;
    } catch (error) {
      return false;
    }
  }

  async stopAgent() {
    await stop(this.agentProcess);
    this.agentProcess = null;
  }

  // The agent's status through the web host, or null when the agent does not answer.
  async status(query = '') {
    try {
      const reply = await fetch(`${this.url}api/local/status${query}`);
      return reply.ok ? await reply.json() : null;
    } catch (error) {
      return null;
    }
  }

  async agentApi(method, path, body) {
    const reply = await fetch(`${this.url}api${path}`, {
      method, headers: body ? { 'Content-Type': 'application/json' } : {}, body: body ? JSON.stringify(body) : undefined,
    });
    const text = await reply.text();
    return { status: reply.status, body: text ? JSON.parse(text) : null };
  }

  // Calls the local server's own API, with a bearer token when given.
  async serverApi(method, path, body, token) {
    const headers = {};
    if (body) headers['Content-Type'] = 'application/json';
    if (token) headers.Authorization = `Bearer ${token}`;
    const reply = await fetch(`${this.serverUrl}${path}`, { method, headers, body: body ? JSON.stringify(body) : undefined, redirect: 'manual' });
    const text = await reply.text();
    let parsed = null;
    try { parsed = text ? JSON.parse(text) : null; } catch (error) { parsed = text; }
    return { status: reply.status, body: parsed, headers: reply.headers };
  }

  // Registers an account and a device on the local server; returns the device token.
  async register(username = 'tester', device = { install_id: 'e2e-device', name: this.computerName, platform: 'windows' }) {
    const reply = await this.serverApi('POST', '/v1/auth/register', { username, password: 'correct-horse', name: 'Tester', device });
    if (!reply.body || !reply.body.token) throw new Error(`no account: ${JSON.stringify(reply.body)}`);
    return reply.body.token;
  }

  // Signs the agent in with wendloft-dev-signin (the agent must be stopped, or restarted after).
  signInWithTool(token) {
    const run = spawnSync(bin('wendloft-dev-signin'), ['--server', this.serverUrl], { env: this.env, input: token + '\n' });
    if (run.status !== 0) throw new Error(`wendloft-dev-signin failed: ${run.stderr}`);
  }

  opened() {
    return existsSync(this.openedFile) ? readFileSync(this.openedFile, 'utf8').split('\n').filter(Boolean) : [];
  }

  logPath() {
    return join(this.root, 'local', 'Wendloft', 'wendloft.log');
  }

  // PIDs of every process started with this stack's folders (the agent, the settings
  // window it opened, hand-off runs), read from /proc.
  ownProcesses() {
    const marker = `LOCALAPPDATA=${this.env.LOCALAPPDATA}`;
    const others = [this.screenProcess, this.serverProcess, this.hostProcess].map((child) => child?.pid);
    const pids = [];
    for (const entry of readdirSync('/proc')) {
      if (!/^\d+$/.test(entry) || others.includes(Number(entry))) continue;
      try {
        if (readFileSync(`/proc/${entry}/environ`, 'latin1').split('\0').includes(marker)) pids.push(Number(entry));
      } catch { /* gone, or not ours */ }
    }
    return pids;
  }

  // Ends what the agent started and left running (the settings window, and an agent a
  // settings window started in turn) by its PID, round after round until none is left:
  // SIGTERM first, SIGKILL after 5 s. Throws when something still runs after 30 s.
  async stopOwnProcesses() {
    const started = Date.now();
    const signalled = new Set();
    for (let left = this.ownProcesses(); left.length; left = this.ownProcesses()) {
      const waited = Date.now() - started;
      if (waited > 30000) throw new Error(`processes ${left.join(' ')} did not end`);
      for (const pid of left) {
        if (waited < 5000 && signalled.has(pid)) continue;
        signalled.add(pid);
        try { process.kill(pid, waited < 5000 ? 'SIGTERM' : 'SIGKILL'); } catch { /* gone */ }
      }
      await new Promise((r) => setTimeout(r, 50));
    }
  }

  async stop() {
    try {
      await stop(this.agentProcess);
      await this.stopOwnProcesses();
    } finally {
      await stop(this.hostProcess);
      await stop(this.serverProcess);
      rmSync(this.root, { recursive: true, force: true });
    }
  }
}

export const haveTool = (name) => existsSync(bin(name));
