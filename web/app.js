// Placeholder of the settings page: shows whether the agent answers.
'use strict';
async function showStatus() {
  const line = document.getElementById('status');
  try {
    const reply = await fetch('/api/local/status');
    line.textContent = reply.ok ? 'The agent is running.' : 'The agent is not answering.';
  } catch (error) {
    line.textContent = 'The agent is not answering.';
  }
}
showStatus();
