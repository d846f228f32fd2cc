// The page against the real agent, web host and local server: sign-in by password
// through the agent, then a signed-in agent's own pages.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Stack, waitFor } from './support/stack.mjs';
import { launch, openPage, closePage, shoot } from './support/browser.mjs';

let browser;
let agentAnswers = true;

before(async () => {
  browser = await launch();
});

after(async () => {
  await browser.close();
});

async function startStack(options) {
  const stack = new Stack(options);
  await stack.startServer();
  await stack.startWebHost();
  return stack;
}

const passwordPosts = (stack) => stack.hostLines.filter((line) => /POST \/api\/local\/(signin\/password|register)/.test(line)).length;

test('password sign-in through the agent: bad address, Back, wrong password, rules, a taken name, registration', async (t) => {
  const stack = await startStack({ auth: 'local' });
  try {
    if (!(await stack.startAgent())) {
      agentAnswers = false;
      t.skip('the agent does not answer /local/status yet');
      return;
    }
    // The sign-in routes come to the agent later; until then the page tests cover them.
    const managed = await stack.agentApi('POST', '/local/server', { mode: 'managed' });
    if (managed.status === 404) {
      t.skip('the agent does not answer the sign-in routes yet');
      return;
    }
    // Choosing the managed server asks it for its sign-in kind; offline (as here) it cannot be
    // chosen, and the page starts on the sign-in form all the same.
    const managedChosen = managed.status === 200;
    await stack.register('tester');
    const page = await openPage(browser, stack.url);
    await page.getByRole('heading', { name: 'Sign in to Wendloft' }).waitFor();
    await page.getByRole('button', { name: 'Use a different server' }).click();
    await page.getByLabel('Server address').fill('ftp://x');
    await page.getByRole('button', { name: 'Connect' }).click();
    await page.getByText("That doesn't look like a web address.", { exact: false }).waitFor();
    await page.getByRole('button', { name: 'Back' }).click();
    await page.getByRole('heading', { name: 'Sign in to Wendloft' }).waitFor();
    if (managedChosen) assert.equal((await stack.status()).signIn.server.mode, 'managed');

    await page.getByRole('button', { name: 'Use a different server' }).click();
    await page.getByLabel('Server address').fill(stack.serverUrl);
    await page.getByRole('button', { name: 'Connect' }).click();
    await page.getByRole('button', { name: 'New here? Create an account' }).waitFor();
    await page.getByPlaceholder('Username').fill('tester');
    await page.getByPlaceholder('Password').fill('not-the-password');
    await page.getByRole('button', { name: 'Sign in', exact: true }).click();
    await page.getByText("That username and password don't match. Please try again.").waitFor();

    const sentBefore = passwordPosts(stack);
    await page.getByPlaceholder('Username').fill('ab');
    await page.getByRole('button', { name: 'Sign in', exact: true }).click();
    await page.getByText('Usernames are 3 to 32 lowercase letters, numbers, dots, dashes or underscores.', { exact: true }).waitFor();
    await page.getByRole('button', { name: 'New here? Create an account' }).click();
    await page.getByPlaceholder('Your name').fill('Bar');
    await page.getByPlaceholder('Username').fill('  Bar.User  ');
    await page.getByPlaceholder('Password').fill('123456789');
    await page.getByRole('button', { name: 'Create account' }).click();
    await page.getByText('Passwords need at least 10 characters.', { exact: true }).waitFor();
    assert.equal(passwordPosts(stack), sentBefore, 'neither reached the agent');

    await page.getByPlaceholder('Username').fill('tester');
    await page.getByPlaceholder('Password').fill('1234567890');
    await page.getByRole('button', { name: 'Create account' }).click();
    await page.getByText('That username is taken. Please try another one.').waitFor();
    await page.getByPlaceholder('Username').fill('  Bar.User  ');
    await page.getByRole('button', { name: 'Create account' }).click();
    await page.getByRole('heading', { name: 'How it works' }).waitFor();
    const login = await stack.serverApi('POST', '/v1/auth/login', { username: 'bar.user', password: '1234567890',
      device: { install_id: 'second', name: 'SECOND', platform: 'windows' } });
    assert.equal(login.status, 200, 'the account was registered as "bar.user"');
    await closePage(page);
  } finally {
    await stack.stop();
  }
});

test('a signed-in agent: injection-safe device name, diagnostics, console log, the log folder, developer', async (t) => {
  if (!agentAnswers) {
    t.skip('the agent does not answer /local/status yet');
    return;
  }
  const stack = await startStack({ auth: 'local', computerName: '<b>x</b>-PC' });
  try {
    const token = await stack.register('tester');
    stack.signInWithTool(token);
    assert.ok(await stack.startAgent(), 'the agent answers');
    const page = await openPage(browser, stack.url);
    await page.getByRole('button', { name: 'Settings' }).click();
    await page.getByRole('button', { name: 'Diagnostics' }).click();
    await page.getByText('<b>x</b>-PC', { exact: false }).first().waitFor();
    assert.equal(await page.locator('#app b').count(), 0, 'the device name made no element');
    assert.equal(await page.locator('.readout').count(), 15);
    await shoot(page, 'diagnostics-real');
    await page.getByRole('button', { name: 'Console log' }).click();
    await page.locator('pre.log', { hasText: 'agent-start' }).waitFor();
    await page.getByRole('button', { name: 'Open log folder' }).click();
    await waitFor(() => stack.opened().length > 0, 10000, 'the opener');
    assert.equal(stack.opened().length, 1, 'the web host opened the folder');
    assert.match(stack.opened()[0], /Wendloft/);

    await page.getByRole('button', { name: 'Back to Diagnostics' }).click();
    await page.getByRole('button', { name: 'Back to Settings' }).click();
    await page.getByRole('button', { name: 'Developer' }).click();
    await page.getByText('5 s', { exact: true }).first().waitFor();
    const realOverrides = (await stack.agentApi('PUT', '/local/developer', {})).status !== 404;
    const sent = [];
    if (!realOverrides) {
      // PUT "/local/developer" comes to the agent later: only that request is answered here.
      await page.route('**/api/local/developer', async (route) => {
        sent.push(JSON.parse(route.request().postData()));
        await route.fulfill({ json: { ...(await stack.status()).developer, ...sent.at(-1) } });
      });
    }
    await page.getByRole('button', { name: 'More Scan every' }).click();
    if (realOverrides) {
      await page.getByText('6 s', { exact: true }).waitFor();
      assert.equal((await stack.status()).developer.sampleIntervalSeconds, 6);
    } else {
      await waitFor(() => sent.length > 0, 10000, 'the developer request');
      assert.deepEqual(sent, [{ sampleIntervalSeconds: 6 }]);
    }
    await shoot(page, 'developer-real');

    // Test mode through the agent's proxy to the server: the clock runs, End test ends it.
    await page.getByRole('button', { name: 'Try a test' }).click();
    await page.getByText(/^(60:00|59:\d\d) left$/).waitFor();
    assert.equal((await stack.status()).testMode, true);
    await page.getByRole('button', { name: 'Back to Settings' }).click();
    await page.getByRole('button', { name: 'Back to Wendloft' }).click();
    await page.getByRole('button', { name: 'Test mode on, opens Developer' }).click();
    await page.getByRole('button', { name: 'End test' }).click();
    await page.getByRole('button', { name: 'Try a test' }).waitFor();
    assert.equal((await stack.status()).testMode, false);
    await closePage(page);
  } finally {
    await stack.stop();
  }
});
