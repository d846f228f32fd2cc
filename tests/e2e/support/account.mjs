// The real stack with one account on the local server (the password of
// Stack.register): a second device of the account works the server's API
// directly, as another computer would, and the agent signs in through its own
// routes, as the password form does.
import assert from 'node:assert/strict';
import { System } from './system.mjs';

export const USERNAME = 'tester';
export const PASSWORD = 'correct-horse';
const OTHER_DEVICE = { install_id: 'other-device', name: 'OTHER-PC', platform: 'windows' };

export class AccountStack extends System {
  constructor() {
    super({ auth: 'local' });
  }

  async start() {
    await this.startServer();
    await this.startWebHost();
    await this.startAgent();
    this.otherDevice = await this.register(USERNAME, OTHER_DEVICE);
  }

  async signInAgent() {
    assert.equal((await this.agentApi('POST', '/local/server', { mode: 'selfHosted', url: this.serverUrl })).status, 200);
    assert.equal((await this.agentApi('POST', '/local/signin/password', { username: USERNAME, password: PASSWORD })).status, 200);
  }

  // The second device signs in again (after it was removed, say).
  async signInOther() {
    const login = await this.serverApi('POST', '/v1/auth/login', { username: USERNAME, password: PASSWORD, device: OTHER_DEVICE });
    assert.equal(login.status, 200);
    this.otherDevice = login.body.token;
  }

  // The server's API as the second device.
  other(method, path, body) {
    return this.serverApi(method, path, body, this.otherDevice);
  }

  async otherItems(path) {
    const reply = await this.other('GET', path);
    assert.equal(reply.status, 200, `GET ${path}`);
    return reply.body.items;
  }

  // The second device's sync with these flagged events.
  async syncOther(events) {
    const heartbeat = { at: new Date().toISOString(), sharing: true, os: 'Windows 11', app_version: '0.3.2' };
    const reply = await this.other('POST', '/v1/sync', { heartbeat, events });
    assert.equal(reply.status, 200, JSON.stringify(reply.body));
  }
}
