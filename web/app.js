// Wendloft settings page: one script, drawn again from the agent's status on every change.
// Server data only ever enters the page as text nodes (see h); nothing here parses markup.
'use strict';

// ---------------------------------------------------------------------------
// Shell: device words, state, constants
// ---------------------------------------------------------------------------

const DEVICE = Object.assign({
  word: 'PC',
  os: 'Windows',
  agentGone: "Wendloft isn't running. Open it from the Start menu.",
  tuningFile: 'tuning-windows.json',
  logFolder: true,
  accessibility: false,
}, (typeof window.WendloftDevice === 'object' && window.WendloftDevice) || {});

const MANAGED_ADDRESS = 'wendloft.app';
const TEST_DOMAIN = 'example.com';

const ui = {
  status: null,
  route: 'signin',
  stack: ['home'],
  motion: '',
  creating: false,
  partners: null,
  settings: null,
  devices: null,
  reports: null,
  reportsDays: 30,
  errors: {},
  busy: {},
  shownKey: '',
  jsonOpen: false,
  devResult: null,
};

const PRESETS = [
  ['low', 'Low', { digest: 0.75, urgent: 0.95 }, 'Report explicit content only'],
  ['medium', 'Medium', { digest: 0.60, urgent: 0.90 }, 'Also report swimwear or scant clothing'],
  ['high', 'High', { digest: 0.45, urgent: 0.80 }, 'Report anything suggestive'],
];

function presetFor(thresholds) {
  if (!thresholds || typeof thresholds.digest !== 'number' || typeof thresholds.urgent !== 'number') return null;
  return PRESETS.find(([, , cut]) =>
    Math.abs(cut.digest - thresholds.digest) <= 0.001 && Math.abs(cut.urgent - thresholds.urgent) <= 0.001) || null;
}

const GUIDED = DEVICE.accessibility ? ['how', 'partners', 'monitor', 'change'] : ['how', 'partners', 'change'];

const VERSES = [
  ['Be strong and of a good courage; be not afraid, neither be thou dismayed: for the LORD thy God is with thee whithersoever thou goest.', 'Joshua 1:9'],
  ['Create in me a clean heart, O God; and renew a right spirit within me.', 'Psalm 51:10'],
  ['Confess your faults one to another, and pray one for another, that ye may be healed.', 'James 5:16'],
];

function readVerseIndex() {
  try {
    const stored = Number.parseInt(window.localStorage.getItem('verseIndex'), 10);
    const next = Number.isFinite(stored) ? (((stored + 1) % VERSES.length) + VERSES.length) % VERSES.length : 0;
    window.localStorage.setItem('verseIndex', String(next));
    return next;
  } catch (error) {
    return 0;
  }
}
const verseIndex = readVerseIndex();

const TITLES = {
  home: 'Wendloft',
  reports: 'Flagged events',
  settings: 'Settings',
  diagnostics: 'Diagnostics',
  log: 'Console log',
  developer: 'Developer',
};

const ICONS = {
  gear: ['c12,12,3', 'M12 2v3M12 19v3M4.9 4.9l2.1 2.1M17 17l2.1 2.1M2 12h3M19 12h3M4.9 19.1L7 17M17 7l2.1-2.1'],
  back: ['M15 5l-7 7 7 7'],
  chevron: ['M9 5l7 7-7 7'],
  info: ['c12,12,9', 'M12 11v6M12 7.5v.5'],
  alert: ['M12 3l10 18H2z', 'M12 10v5M12 18v.5'],
  trash: ['M4 7h16M9 7V4h6v3M6 7l1 13h10l1-13M10 11v6M14 11v6'],
  people: ['c9,8,3.5', 'M2.5 20c.5-4 3-6 6.5-6s6 2 6.5 6', 'c17,9,2.5', 'M16 14c3 0 5 1.5 5.5 5'],
  monitor: ['r3,4,18,12,2', 'M8 20h8M12 16v4'],
  logo: ['c12,12,4.5', 'M12 2v3M12 19v3M2 12h3M19 12h3M4.9 4.9l2.1 2.1M17 17l2.1 2.1M4.9 19.1L7 17M17 7l2.1-2.1'],
  eye: ['M2 12s3.5-7 10-7 10 7 10 7-3.5 7-10 7S2 12 2 12z', 'c12,12,3'],
  lock: ['r5,11,14,10,2', 'M8 11V7a4 4 0 0 1 8 0v4'],
  send: ['M3 11l18-8-8 18-2-8z', 'M11 13l10-10'],
  mail: ['r3,5,18,14,2', 'M3 7l9 6 9-6'],
  pulse: ['M3 12h4l3-7 4 14 3-7h4'],
  wrench: ['M14.5 6.5a4 4 0 0 0 5 5L21 13l-8 8-3-3 8-8-1.5-1.5a4 4 0 0 0-5-5z', 'M6 18l-3 3'],
  sliders: ['M4 6h10M18 6h2M4 12h4M12 12h8M4 18h12M20 18h0', 'c16,6,2', 'c10,12,2', 'c18,18,2'],
  layers: ['M12 3l9 5-9 5-9-5z', 'M3 13l9 5 9-5'],
  box: ['M3 7l9-4 9 4v10l-9 4-9-4z', 'M3 7l9 4 9-4M12 11v10'],
  sync: ['M20 8a8 8 0 0 0-14-2L4 8', 'M4 3v5h5', 'M4 16a8 8 0 0 0 14 2l2-2', 'M20 21v-5h-5'],
  flask: ['M9 3h6M10 3v6l-5 10a1.5 1.5 0 0 0 1.3 2h11.4a1.5 1.5 0 0 0 1.3-2L14 9V3', 'M7.5 15h9'],
  doc: ['M6 3h8l4 4v14H6z', 'M14 3v4h4M9 12h6M9 16h6'],
  server: ['r3,4,18,7,2', 'r3,13,18,7,2', 'M7 7.5h.5M7 16.5h.5'],
  check: ['M5 12.5l4.5 4.5L19 7'],
};

// ---------------------------------------------------------------------------
// Elements and widgets
// ---------------------------------------------------------------------------

function appendChildren(parent, children) {
  for (const child of children.flat(Infinity)) {
    if (child === null || child === undefined || child === false) continue;
    parent.appendChild(child instanceof Node ? child : document.createTextNode(String(child)));
  }
  return parent;
}

// Creates an element; text children become text nodes, never markup.
function h(tag, attributes, ...children) {
  const element = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes || {})) {
    if (value === undefined || value === null || value === false) continue;
    if (name.startsWith('on') && typeof value === 'function') element.addEventListener(name.slice(2).toLowerCase(), value);
    else if (name === 'class') element.className = value;
    else element.setAttribute(name, value === true ? '' : String(value));
  }
  return appendChildren(element, children);
}

const SVG_NS = 'http://www.w3.org/2000/svg';

function svgShape(shape) {
  const [kind, rest] = [shape[0], shape.slice(1)];
  const numbers = rest.split(',').map(Number);
  let element;
  if (kind === 'c' && numbers.length === 3 && numbers.every(Number.isFinite)) {
    element = document.createElementNS(SVG_NS, 'circle');
    ['cx', 'cy', 'r'].forEach((name, i) => element.setAttribute(name, numbers[i]));
  } else if (kind === 'r' && numbers.length === 5 && numbers.every(Number.isFinite)) {
    element = document.createElementNS(SVG_NS, 'rect');
    ['x', 'y', 'width', 'height', 'rx'].forEach((name, i) => element.setAttribute(name, numbers[i]));
  } else {
    element = document.createElementNS(SVG_NS, 'path');
    element.setAttribute('d', shape);
  }
  return element;
}

function icon(name) {
  const svg = document.createElementNS(SVG_NS, 'svg');
  svg.setAttribute('viewBox', '0 0 24 24');
  svg.setAttribute('class', 'icon');
  svg.setAttribute('aria-hidden', 'true');
  for (const shape of ICONS[name] || []) svg.appendChild(svgShape(shape));
  return svg;
}

function button(label, action, options = {}) {
  const { prominent = true, compact = false, disabled = false, aria, icon: iconName, id, kind } = options;
  const classes = ['btn'];
  if (!prominent) classes.push('quiet');
  if (compact) classes.push('compact');
  if (kind) classes.push(kind);
  return h('button', {
    type: 'button', class: classes.join(' '), disabled, 'aria-label': aria, id,
    onclick: (event) => { event.preventDefault(); if (action) action(event); },
  }, iconName ? icon(iconName) : null, label ? h('span', null, label) : null);
}

function iconButton(iconName, aria, action, disabled = false) {
  return h('button', { type: 'button', class: 'icon-btn', 'aria-label': aria, disabled, onclick: action }, icon(iconName));
}

function chip(text, colour) {
  return h('span', { class: `chip ${colour}` }, text);
}

function chipRow(label, chipElement) {
  return h('div', { class: 'row' }, h('span', { class: 'row-label' }, label), h('span', { class: 'spacer' }), chipElement);
}

function cardLabel(text, iconName) {
  return h('h2', { class: 'headline' }, iconName ? icon(iconName) : null, h('span', null, text));
}

function card(title, iconName, ...children) {
  return h('section', { class: 'card' }, title ? cardLabel(title, iconName) : null, ...children);
}

function footnote(text, extra) {
  if (!text) return null;
  return h('p', { class: extra ? `footnote ${extra}` : 'footnote' }, text);
}

function toggle(label, checked, onChange, id) {
  return h('label', { class: 'toggle-row' },
    h('span', { class: 'row-label' }, label),
    h('input', { type: 'checkbox', role: 'switch', class: 'toggle', checked: !!checked, id,
      onchange: (event) => onChange(event.target.checked) }));
}

function stepper(label, valueText, minus, plus, minusDisabled, plusDisabled) {
  return h('div', { class: 'stepper-row' },
    h('span', { class: 'row-label' }, label),
    h('span', { class: 'spacer' }),
    h('span', { class: 'stepper-value' }, valueText),
    h('span', { class: 'stepper' },
      h('button', { type: 'button', 'aria-label': `Less ${label}`, disabled: !!minusDisabled, onclick: minus }, '−'),
      h('button', { type: 'button', 'aria-label': `More ${label}`, disabled: !!plusDisabled, onclick: plus }, '+')));
}

function segmented(label, pairs, value, onPick) {
  return h('div', { class: 'segmented-row' },
    label ? h('span', { class: 'row-label' }, label) : null,
    h('div', { class: 'segmented', role: 'group', 'aria-label': label || undefined },
      pairs.map(([pairValue, text]) => h('button', {
        type: 'button', 'aria-pressed': pairValue === value ? 'true' : 'false',
        onclick: () => { if (pairValue !== value) onPick(pairValue); },
      }, text))));
}

function errorText(text) {
  if (!text) return null;
  return h('div', { class: 'error', role: 'alert' }, icon('alert'), h('span', null, text));
}

function pageLink(title, iconName, page) {
  return h('button', { type: 'button', class: 'card page-link', onclick: () => push(page) },
    icon(iconName), h('span', { class: 'headline' }, title), h('span', { class: 'spacer' }), icon('chevron'));
}

function screen(title, trailing, cards, wide = false) {
  const previous = ui.stack.length > 1 ? TITLES[ui.stack[ui.stack.length - 2]] || TITLES.home : null;
  return h('div', { class: wide ? 'screen wide' : 'screen' },
    h('nav', { class: 'navbar' },
      h('div', { class: 'nav-lead' }, previous
        ? h('button', { type: 'button', class: 'nav-back', 'aria-label': `Back to ${previous}`, onclick: pop }, icon('back'), h('span', null, previous))
        : null),
      h('h1', { class: 'nav-title' }, title),
      h('div', { class: 'nav-trail' }, trailing || null)),
    h('div', { class: 'cards' }, cards));
}

// ---------------------------------------------------------------------------
// Dialogs
// ---------------------------------------------------------------------------

function alertDialog({ title, text, actions }) {
  return new Promise((resolve) => {
    let chosen = null;
    const dialog = h('dialog', { class: 'dialog', 'aria-label': title },
      h('h2', { class: 'dialog-title' }, title),
      text ? h('p', { class: 'dialog-text' }, text) : null,
      h('div', { class: actions.length === 2 ? 'dialog-actions paired' : 'dialog-actions' },
        actions.map((action) => h('button', {
          type: 'button', class: `dialog-btn ${action.role || ''}`.trim(),
          onclick: () => { chosen = action.value; dialog.close(); },
        }, action.label))));
    dialog.addEventListener('close', () => { dialog.remove(); resolve(chosen); });
    document.body.appendChild(dialog);
    dialog.showModal();
  });
}

async function confirmDestructive(title, text, label) {
  const choice = await alertDialog({ title, text, actions: [
    { label: 'Cancel', role: 'cancel', value: false },
    { label, role: 'destructive', value: true },
  ] });
  return choice === true;
}

function dialogOpen() {
  return document.querySelector('dialog[open]') !== null;
}

// ---------------------------------------------------------------------------
// Time texts
// ---------------------------------------------------------------------------

function relative(iso) {
  const time = Date.parse(iso);
  if (!Number.isFinite(time)) return '';
  const seconds = (Date.now() - time) / 1000;
  if (seconds < 60) return 'just now';
  const words = new Intl.RelativeTimeFormat(undefined, { numeric: 'auto' });
  if (seconds < 3600) return words.format(-Math.round(seconds / 60), 'minute');
  if (seconds < 86400) return words.format(-Math.round(seconds / 3600), 'hour');
  return words.format(-Math.round(seconds / 86400), 'day');
}

function dateTimeOf(iso) {
  const time = iso ? Date.parse(iso) : NaN;
  if (!Number.isFinite(time)) return '';
  return new Intl.DateTimeFormat(undefined, { dateStyle: 'medium', timeStyle: 'short' }).format(time);
}

function timeOf(iso) {
  const time = Date.parse(iso);
  if (!Number.isFinite(time)) return '';
  return new Date(time).toLocaleTimeString(undefined, { hour: 'numeric', minute: '2-digit', second: '2-digit' });
}

function hourLabel(hour) {
  const date = new Date();
  date.setHours(hour, 0, 0, 0);
  return date.toLocaleTimeString(undefined, { hour: 'numeric', minute: '2-digit' });
}

function two(v) {
  return (Math.round(Number(v) * 100) / 100).toFixed(2);
}

function shownAddress(server) {
  if (!server) return '';
  return server.mode === 'managed' ? MANAGED_ADDRESS : server.baseUrl;
}

// ---------------------------------------------------------------------------
// API client and error wording
// ---------------------------------------------------------------------------

class ApiError extends Error {
  constructor(status, code) {
    super(code || String(status));
    this.name = 'ApiError';
    this.status = status;
    this.code = code || undefined;
  }
}

async function api(method, path, body) {
  const options = { method };
  if (body !== undefined) {
    options.headers = { 'Content-Type': 'application/json' };
    options.body = JSON.stringify(body);
  }
  let reply;
  try {
    reply = await fetch('/api' + path, options);
  } catch (error) {
    throw new ApiError(0, 'agent');
  }
  if (reply.status === 204) return null;
  let parsed = null;
  try {
    parsed = await reply.json();
  } catch (error) {
    parsed = null;
  }
  if (reply.status < 200 || reply.status > 299) {
    const code = parsed && typeof parsed.error === 'string' ? parsed.error : undefined;
    throw new ApiError(reply.status, code);
  }
  return parsed;
}

const SIGN_IN_FAILED = "Sign-in didn't complete. Please try again.";
const MESSAGES = {
  offline: "Can't reach the server. Check your connection and try again.",
  unauthorized: "That username and password don't match. Please try again.",
  signup_closed: "This server isn't taking new accounts. Ask its owner, or sign in instead.",
  username_taken: 'That username is taken. Please try another one.',
  too_many_devices: 'Your account is on as many devices as it can be. Remove one in Settings → Devices on another device, then try again.',
  too_many_partners: 'You can have up to 5 partners. Remove one before inviting someone new.',
  invite_throttled: 'You can re-send an invite once a day. Please try again tomorrow.',
  email_failed: "We couldn't send the email just now. Please try again in a little while.",
  rate_limited: 'That was a lot of tries. Please wait a minute and try again.',
  not_found: "That's already gone.",
  bad_url: `That doesn't look like a web address. Try something like https://wendloft.example.org. http:// works only for a private address (this ${DEVICE.word}, your network or Tailscale), like http://192.168.1.20:8080.`,
  cancelled: 'Sign-in was cancelled.',
  failed: SIGN_IN_FAILED,
  no_sign_in: SIGN_IN_FAILED,
};

function message(error, signingIn = false) {
  const code = error && error.code;
  if (code === 'unauthorized' && !signingIn) return `This ${DEVICE.word} was signed out. Sign in again to keep monitoring.`;
  if (code === 'agent') return DEVICE.agentGone;
  if (code && Object.hasOwn(MESSAGES, code)) return MESSAGES[code];
  const status = error && typeof error.status === 'number' ? error.status : 0;
  if (status === 400) return "Something in that didn't look right. Please check it and try again.";
  if (status === 429 || status === 503) return 'The server is busy. Please try again in a minute.';
  if (status >= 500) return 'The server had a problem. Please try again in a little while.';
  return 'Something went wrong. Please try again.';
}

// ---------------------------------------------------------------------------
// Loaders
// ---------------------------------------------------------------------------

function topPage() {
  return ui.stack[ui.stack.length - 1];
}

async function refreshStatus(withLog = false) {
  const query = [];
  if (withLog) query.push('log=1');
  if (topPage() === 'developer') query.push('dev=1');
  try {
    ui.status = await api('GET', '/local/status' + (query.length ? '?' + query.join('&') : ''));
    delete ui.errors.agent;
  } catch (error) {
    ui.errors.agent = message(error);
  }
}

async function loadAccount() {
  await Promise.all([
    api('GET', '/v1/partners').then((body) => { ui.partners = listOf(body); delete ui.errors.partners; },
      (error) => { ui.errors.partners = message(error); }),
    api('GET', '/v1/settings').then((body) => { ui.settings = body; delete ui.errors.reports; },
      (error) => { ui.errors.reports = message(error); }),
    api('GET', '/v1/devices').then((body) => { ui.devices = listOf(body); delete ui.errors.devices; },
      (error) => { ui.errors.devices = message(error); }),
  ]);
}

function listOf(body) {
  return body && Array.isArray(body.items) ? body.items : [];
}

async function loadReports() {
  ui.busy.reportsList = true;
  try {
    const body = await api('GET', '/v1/reports');
    ui.reports = body && Array.isArray(body.items) ? body.items : [];
    ui.reportsDays = body && typeof body.days === 'number' ? body.days : 30;
    delete ui.errors.reportsList;
  } catch (error) {
    ui.errors.reportsList = error.status === 404 ? "This server doesn't have reports yet." : message(error);
  } finally {
    delete ui.busy.reportsList;
  }
}

function forgetAccount() {
  ui.partners = null;
  ui.settings = null;
  ui.devices = null;
  ui.reports = null;
  ui.stack = ['home'];
}

// ---------------------------------------------------------------------------
// Navigation
// ---------------------------------------------------------------------------

const ROUTE_ORDER = ['signin', 'server', ...GUIDED];

function go(route) {
  ui.motion = ROUTE_ORDER.indexOf(route) < ROUTE_ORDER.indexOf(ui.route) ? 'back' : '';
  ui.route = route;
  draw();
}

async function push(page) {
  ui.motion = '';
  ui.stack.push(page);
  draw();
  if (page === 'diagnostics' || page === 'log') {
    await refreshStatus(true);
    draw();
  } else if (page === 'developer') {
    await refreshStatus(false);
    draw();
  } else if (page === 'reports') {
    await loadReports();
    draw();
  }
}

async function openReports() {
  if (topPage() !== 'reports') {
    ui.motion = '';
    ui.stack = ['home', 'reports'];
  }
  draw();
  await loadReports();
  draw();
}

function pop() {
  ui.motion = 'back';
  if (ui.stack.length > 1) ui.stack.pop();
  draw();
}

// ---------------------------------------------------------------------------
// Which page shows, and drawing
// ---------------------------------------------------------------------------

function signedIn() {
  return !!(ui.status && ui.status.signedIn);
}

function onboarded() {
  return signedIn() && !!ui.status.onboardingComplete;
}

function view() {
  const status = ui.status;
  if (!status || ui.errors.agent) {
    return screen('Wendloft', null, [card(null, null, ui.errors.agent ? errorText(ui.errors.agent) : footnote('Loading…'))]);
  }
  if (!status.signedIn) return ui.route === 'server' ? serverPage() : signInPage();
  if (!status.onboardingComplete) return onboardingPage(GUIDED.includes(ui.route) ? ui.route : 'how');
  switch (topPage()) {
    case 'reports': return reportsPage();
    case 'settings': return settingsPage();
    case 'diagnostics': return diagnosticsPage();
    case 'log': return logPage();
    case 'developer': return status.devBuild ? developerPage() : homePage();
    default: return homePage();
  }
}

function pageKey() {
  return [signedIn(), onboarded(), ui.route, ui.stack.join('>')].join('|');
}

let drawing = false;

function draw() {
  if (drawing) return;
  drawing = true;
  try {
    const app = document.getElementById('app');
    const focusedId = document.activeElement && document.activeElement.id;
    const values = {};
    for (const input of app.querySelectorAll('input[id], select[id], textarea[id]')) {
      values[input.id] = input.type === 'checkbox' ? null : input.value;
    }
    const scroll = window.scrollY;
    const fresh = view();
    const key = pageKey();
    const changed = key !== ui.shownKey;
    if (changed) {
      fresh.classList.add('anim');
      fresh.classList.add(ui.motion || 'forward');
    }
    app.replaceChildren(fresh);
    for (const [id, value] of Object.entries(values)) {
      const input = document.getElementById(id);
      if (input && value !== null && !changed) input.value = value;
    }
    const focus = focusedId && document.getElementById(focusedId);
    if (focus) focus.focus({ preventScroll: true });
    window.scrollTo(0, changed ? 0 : scroll);
    ui.shownKey = key;
    ui.motion = '';
    drawnSignature = currentSignature();
  } finally {
    drawing = false;
  }
}
const render = draw;

// ---------------------------------------------------------------------------
// Polling
// ---------------------------------------------------------------------------

let pointerHeld = false;
let wasSignedIn = false;
let drawnSignature = null;
let lastReportsAsk = null;
let reportsWanted = window.location.hash === '#reports';
if (reportsWanted) window.history.replaceState(null, '', window.location.pathname + window.location.search);

function visibleSignature(status) {
  if (!status) return '';
  if (status.testMode) return JSON.stringify(status) + Date.now();
  if (status.signedIn && status.onboardingComplete && ['developer', 'diagnostics', 'log'].includes(topPage())) {
    return JSON.stringify(status);
  }
  const stats = status.stats || {};
  return JSON.stringify([status.signedIn, status.onboardingComplete, status.signIn, status.paused, status.capturing,
    status.accessibility, stats.outputs, stats.healthy, status.server, status.testMode, status.sync, status.developer]);
}

// What the page on screen was drawn from; every draw records it, so a poll redraws only on a change.
function currentSignature() {
  return visibleSignature(ui.status) + '|' + (ui.errors.agent || '');
}

function typingSomewhere() {
  const active = document.activeElement;
  if (!active) return false;
  if (active.tagName === 'SELECT' || active.tagName === 'TEXTAREA') return true;
  return active.tagName === 'INPUT' && active.type !== 'checkbox';
}

async function poll() {
  const withLog = topPage() === 'diagnostics' || topPage() === 'log';
  await refreshStatus(withLog);
  const status = ui.status;
  const nowSignedIn = signedIn() && !ui.errors.agent;
  let signInChanged = false;
  if (status && !ui.errors.agent) {
    if (nowSignedIn && !wasSignedIn) {
      signInChanged = true;
      if (!status.onboardingComplete && !GUIDED.includes(ui.route)) ui.route = 'how';
      loadAccount().then(draw);
    } else if (!nowSignedIn && wasSignedIn) {
      signInChanged = true;
      ui.route = 'signin';
      forgetAccount();
    }
    wasSignedIn = nowSignedIn;
    // The first status only sets the baseline; a later rise asks for Reports.
    if (typeof status.reportsAsk === 'number') {
      if (lastReportsAsk !== null && status.reportsAsk > lastReportsAsk) reportsWanted = true;
      lastReportsAsk = status.reportsAsk;
    }
    if (reportsWanted && onboarded()) {
      reportsWanted = false;
      openReports();
    }
  }
  if ((signInChanged || currentSignature() !== drawnSignature) && !dialogOpen() && !typingSomewhere() && !pointerHeld) draw();
}

let tickTimer = null;

async function tick() {
  try {
    await poll();
  } catch (error) {
    console.error('poll failed:', error && error.message);
  }
  const awaiting = !!(ui.status && ui.status.signIn && ui.status.signIn.awaitingBrowser) && !signedIn();
  const delay = awaiting ? 1000 : document.hidden ? 15000 : 3000;
  clearTimeout(tickTimer);
  tickTimer = setTimeout(tick, delay);
}

document.addEventListener('pointerdown', () => { pointerHeld = true; });
for (const name of ['pointerup', 'pointercancel']) {
  document.addEventListener(name, () => setTimeout(() => { pointerHeld = false; }, 0));
}

document.addEventListener('visibilitychange', () => {
  if (document.hidden || !signedIn()) return;
  const loads = [loadAccount()];
  if (topPage() === 'reports') loads.push(loadReports());
  Promise.all(loads).then(draw);
});

document.addEventListener('keydown', (event) => {
  const target = event.target;
  const inField = target && ['INPUT', 'SELECT', 'TEXTAREA'].includes(target.tagName);
  const back = (event.altKey && event.key === 'ArrowLeft') || (event.key === 'Backspace' && !inField);
  if (back && onboarded() && ui.stack.length > 1 && !dialogOpen()) {
    event.preventDefault();
    pop();
  }
});

// ---------------------------------------------------------------------------
// Signed out: sign-in and the self-hosted server
// ---------------------------------------------------------------------------

const USERNAME_RULE = 'Usernames are 3 to 32 lowercase letters, numbers, dots, dashes or underscores.';

function signInServer() {
  const slot = (ui.status && ui.status.signIn) || {};
  return slot.server || { mode: 'managed', baseUrl: ui.status && ui.status.managedUrl };
}

function hostText(server) {
  if (server.mode === 'managed') return shownAddress(server);
  try {
    return new URL(server.baseUrl).host || server.baseUrl;
  } catch (error) {
    return server.baseUrl;
  }
}

function signInError() {
  const slot = (ui.status && ui.status.signIn) || {};
  if (ui.errors.signin) return ui.errors.signin;
  return slot.error ? message({ code: slot.error }, true) : '';
}

function halo(iconName) {
  return h('div', { class: 'halo' }, icon(iconName));
}

function serverChip(label, host) {
  return h('div', { class: 'server-chip' }, icon('lock'), h('strong', null, label), h('span', null, host));
}

function otherServerButton() {
  return button('Use a different server', () => { delete ui.errors.signin; delete ui.errors.server; go('server'); },
    { prominent: false, disabled: !!ui.busy.signin });
}

function signInPage() {
  const slot = ui.status.signIn || {};
  return slot.auth === 'local' ? passwordSignIn() : browserSignIn();
}

function browserSignIn() {
  const slot = ui.status.signIn || {};
  const server = signInServer();
  const awaiting = !!slot.awaitingBrowser;
  return h('div', { class: 'screen signin' },
    h('div', { class: 'signin-body' },
      halo('logo'),
      h('h1', { class: 'title' }, server.mode === 'managed' ? 'Sign in to Wendloft' : 'Sign in'),
      h('p', { class: 'lede' }, awaiting ? 'Finish signing in in your browser.'
        : "You'll sign in on a secure web page, then come right back here."),
      serverChip('Wendloft', hostText(server)),
      errorText(signInError()),
      button(awaiting ? 'Open the page again' : 'Continue', continueInBrowser, { disabled: !!ui.busy.signin, id: 'signin-continue' }),
      otherServerButton()));
}

async function continueInBrowser() {
  delete ui.errors.signin;
  ui.busy.signin = true;
  draw();
  try {
    // Stop at the first failure: a failed server choice is the error to show.
    if (!ui.status.signIn || !ui.status.signIn.server) {
      await api('POST', '/local/server', { mode: 'managed' });
      await refreshStatus();
    }
    await api('POST', '/local/signin/browser');
  } catch (error) {
    ui.errors.signin = message(error, true);
  }
  delete ui.busy.signin;
  await refreshStatus();
  draw();
}

function passwordSignIn() {
  const creating = ui.creating;
  const server = signInServer();
  const busy = !!ui.busy.signin;
  const form = h('form', { class: 'signin-form', novalidate: true, onsubmit: (event) => { event.preventDefault(); submitPassword(); } },
    creating ? h('input', { id: 'signin-name', name: 'name', required: true, maxlength: 60, placeholder: 'Your name', autocomplete: 'name' }) : null,
    h('input', { id: 'signin-username', name: 'username', required: true, spellcheck: 'false', autocapitalize: 'none',
      placeholder: 'Username', autocomplete: 'username' }),
    h('input', { id: 'signin-password', name: 'password', type: 'password', required: true, placeholder: 'Password',
      autocomplete: creating ? 'new-password' : 'current-password' }),
    creating ? h('input', { id: 'signin-email', name: 'email', type: 'email', placeholder: 'Email (optional)', autocomplete: 'email' }) : null,
    creating ? footnote(`${USERNAME_RULE} Passwords need at least 10 characters.`) : null,
    h('button', { type: 'submit', class: 'hidden-submit', tabindex: '-1', 'aria-hidden': 'true' }));
  return h('div', { class: 'screen signin' },
    h('div', { class: 'signin-body' },
      halo('logo'),
      h('h1', { class: 'title' }, creating ? 'Create your account' : 'Sign in'),
      serverChip('Your own server', hostText(server)),
      form,
      errorText(signInError()),
      button(busy ? '…' : creating ? 'Create account' : 'Sign in', submitPassword, { disabled: busy, id: 'signin-submit' }),
      h('button', { type: 'button', class: 'plain', onclick: () => { ui.creating = !creating; delete ui.errors.signin; draw(); } },
        creating ? 'Have an account? Sign in' : 'New here? Create an account'),
      otherServerButton()));
}

function fieldValue(id) {
  const field = document.getElementById(id);
  return field ? field.value : '';
}

async function submitPassword() {
  if (ui.busy.signin) return;
  const creating = ui.creating;
  const username = fieldValue('signin-username').trim().toLowerCase();
  const password = fieldValue('signin-password');
  if (!/^[a-z0-9._-]{3,32}$/.test(username)) {
    ui.errors.signin = USERNAME_RULE;
    draw();
    return;
  }
  if (creating && password.length < 10) {
    ui.errors.signin = 'Passwords need at least 10 characters.';
    draw();
    return;
  }
  const body = { username, password };
  if (creating) {
    body.name = fieldValue('signin-name').trim();
    body.email = fieldValue('signin-email').trim();
  }
  delete ui.errors.signin;
  ui.busy.signin = true;
  draw();
  try {
    await api('POST', creating ? '/local/register' : '/local/signin/password', body);
    ui.route = 'how';
  } catch (error) {
    ui.errors.signin = message(error, true);
  }
  delete ui.busy.signin;
  await refreshStatus();
  draw();
}

function serverPage() {
  const busy = !!ui.busy.server;
  return h('div', { class: 'screen signin' },
    h('div', { class: 'signin-body' },
      halo('server'),
      h('h1', { class: 'title' }, 'Self-hosted server'),
      h('p', { class: 'lede' }, 'Enter the IP address or domain name for a Wendloft server'),
      h('form', { class: 'signin-form', novalidate: true, onsubmit: (event) => { event.preventDefault(); connectServer(); } },
        h('input', { id: 'server-url', type: 'url', 'aria-label': 'Server address', spellcheck: 'false', autocapitalize: 'none',
          placeholder: 'wendloft.example.org or 192.168.1.20' })),
      errorText(ui.errors.server),
      button(busy ? 'Connecting…' : 'Connect', connectServer, { disabled: busy, id: 'server-connect' }),
      button('Back', serverBack, { prominent: false, disabled: busy })));
}

async function connectServer() {
  if (ui.busy.server) return;
  ui.busy.server = true;
  delete ui.errors.server;
  draw();
  try {
    await api('POST', '/local/server', { mode: 'selfHosted', url: fieldValue('server-url') });
    delete ui.busy.server;
    await refreshStatus();
    ui.creating = false;
    go('signin');
    return;
  } catch (error) {
    ui.errors.server = message(error);
  }
  delete ui.busy.server;
  draw();
}

async function serverBack() {
  try {
    await api('POST', '/local/server', { mode: 'managed' });
  } catch (error) {
    // The sign-in page shows what is still wrong.
  }
  await refreshStatus();
  delete ui.errors.server;
  go('signin');
}

// ---------------------------------------------------------------------------
// Onboarding
// ---------------------------------------------------------------------------

function guidedStep(iconName, headline, line, extra) {
  return h('li', { class: 'step' }, h('span', { class: 'step-icon' }, icon(iconName)),
    h('div', { class: 'step-text' }, h('div', { class: 'step-head' }, h('strong', null, headline), extra || null), h('p', null, line)));
}

function onboardingPage(route) {
  const index = GUIDED.indexOf(route);
  const previous = index > 0 ? GUIDED[index - 1] : null;
  const top = h('div', { class: 'guided-top' },
    h('button', { type: 'button', class: 'nav-back', 'aria-label': 'Back', disabled: !previous, onclick: () => previous && go(previous) }, icon('back')),
    h('div', { class: 'progress', role: 'img', 'aria-label': `Step ${index + 1} of ${GUIDED.length}` },
      GUIDED.map((_, i) => h('span', { class: i <= index ? 'segment lit' : 'segment' }))));
  let iconName = null;
  let title;
  let content;
  let footer;
  if (route === 'how') {
    title = 'How it works';
    content = h('ol', { class: 'rail' },
      guidedStep('eye', 'What we check', 'Your screen while Wendloft is running', chip('Always', 'sage')),
      guidedStep('lock', `Checked on your ${DEVICE.word}`, 'Everything is processed on your device'),
      guidedStep('send', 'What gets sent', 'If something is caught: only the time, the kind of content, and the website or app name (when known) go to our server'),
      guidedStep('mail', 'Your partners hear about it', 'Your accountability partners are emailed right away for anything serious, and get a regular summary'));
    footer = button('Continue', () => { go('partners'); loadAccount().then(draw); });
  } else if (route === 'partners') {
    iconName = 'people';
    title = 'Accountability partners';
    content = [h('p', { class: 'lede' }, "We'll email them an invite. Reports start once they confirm."),
      card(null, null, partnerEditor(false))];
    const anyLive = (ui.partners || []).some((partner) => partner.status !== 'stopped');
    footer = button('Continue', () => go(GUIDED[index + 1]), { disabled: !anyLive, id: 'partners-continue' });
  } else if (route === 'monitor') {
    iconName = 'monitor';
    title = 'Turn on monitoring';
    content = button('Open settings', () => window.WendloftNative && window.WendloftNative.open('accessibility'));
    footer = button('Continue', () => go(GUIDED[index + 1]));
  } else {
    iconName = 'logo';
    title = "It's time for a change";
    content = [card(null, null,
      h('h2', { class: 'headline' }, 'Wendloft is not designed to replace real accountability.'),
      h('p', null, 'Change grows in the open. Be honest with your partners, talk with them often, and tell them first when you struggle. '
        + 'Spend a few minutes each day reading the Bible: what fills your mind shapes what you reach for.')),
      errorText(ui.errors.change)];
    footer = button('Begin', beginMonitoring, { id: 'begin' });
  }
  return h('div', { class: 'screen guided' }, top,
    iconName ? halo(iconName) : null,
    h('h1', { class: 'title' }, title),
    h('div', { class: 'guided-content' }, content),
    h('div', { class: 'guided-footer' }, footer));
}

async function beginMonitoring() {
  delete ui.errors.change;
  try {
    await api('POST', '/local/onboarding-complete');
    ui.stack = ['home'];
    ui.motion = 'fade';
  } catch (error) {
    ui.errors.change = message(error);
  }
  await refreshStatus();
  draw();
}

// ---------------------------------------------------------------------------
// Home, reports and settings
// ---------------------------------------------------------------------------

function monitoringCard() {
  const status = ui.status;
  const stats = status.stats || {};
  let state;
  let note = null;
  if (status.paused) {
    state = chip('Paused', 'coral');
    note = `Paused while ${status.paused}.`;
  } else if (stats.lastScanAt && !status.capturing) {
    state = chip('Not Active', 'coral');
    note = "Wendloft can't see the screen. It tries again every few seconds.";
  } else if (!stats.lastScanAt) {
    state = chip('Starting…', 'accent');
  } else {
    state = chip('Active', 'sage');
  }
  return card(null, null, chipRow(cardLabel('Screen monitoring', 'monitor'), state), footnote(note));
}

const PARTNER_CHIPS = { active: ['Active', 'sage'], stopped: ['Stopped', 'coral'] };

function partnersCard() {
  let body;
  if (ui.partners === null) body = ui.errors.partners ? errorText(ui.errors.partners) : footnote('Loading…');
  else if (ui.partners.length === 0) body = footnote('No partners yet. Invite someone in Settings.');
  else body = ui.partners.map((partner) => chipRow(partner.email, chip(...(PARTNER_CHIPS[partner.status] || ['Pending', 'accent']))));
  return card('Partners', 'people', body);
}

function testMinutesLeft() {
  const status = ui.status;
  if (!status.testMode || !status.testUntil) return 0;
  const left = Date.parse(status.testUntil) - Date.now();
  return Number.isFinite(left) && left > 0 ? Math.ceil(left / 60000) : 0;
}

function syncLine() {
  const sync = ui.status.sync || {};
  let text = 'Not synced yet';
  if (sync.lastAt) {
    text = `Last synced ${relative(sync.lastAt)}`;
    if (typeof sync.lastResult === 'string' && sync.lastResult.startsWith('failed')) text += ' · retrying soon';
  }
  const minutes = testMinutesLeft();
  let testChip = null;
  if (minutes > 0) {
    const label = `Test mode on: ${minutes}m left`;
    testChip = ui.status.devBuild
      ? h('button', { type: 'button', class: 'chip accent chip-btn', 'aria-label': 'Test mode on, opens Developer', onclick: () => push('developer') }, label)
      : chip(label, 'accent');
  }
  return h('div', { class: 'sync-line' }, h('span', { class: 'footnote' }, text), testChip);
}

function verseBlock() {
  const [text, reference] = VERSES[verseIndex];
  return h('figure', { class: 'verse' }, h('blockquote', null, h('em', null, text)), h('figcaption', null, `~ ${reference}`));
}

function homePage() {
  return screen(TITLES.home, iconButton('gear', 'Settings', () => push('settings')), [
    monitoringCard(),
    partnersCard(),
    pageLink('Flagged events', 'mail', 'reports'),
    syncLine(),
    verseBlock(),
  ]);
}

const REPORT_STATUS = { emailed: 'Sent to your partners', next_report: 'In your next report' };

function reportStatusText(report) {
  if (report.status === 'reported') {
    const when = dateTimeOf(report.reported_at);
    return when ? `Sent in your report · ${when}` : 'Sent in your report';
  }
  return REPORT_STATUS[report.status] || '';
}

function capitalised(text) {
  return text ? text.charAt(0).toUpperCase() + text.slice(1) : text;
}

function reportRow(report) {
  const busyKey = `falseAlarm:${report.id}`;
  const busy = !!ui.busy[busyKey];
  const marked = report.false_alarm === true;
  const canMark = !report.test && typeof report.false_alarm === 'boolean';
  const details = [report.evidence, report.confidence].filter((part) => part !== undefined && part !== null && part !== '').join(' · ');
  return h('li', { class: 'report' },
    h('div', { class: 'report-head' }, h('span', { class: 'report-time' }, dateTimeOf(report.at)),
      h('span', { class: 'spacer' }),
      report.test ? chip('Test', 'muted') : null,
      report.tier === 'urgent' ? chip('Urgent', 'coral') : chip('Concerning', 'accent')),
    report.where ? h('div', { class: 'report-where' }, report.where) : null,
    report.what ? h('div', null, capitalised(String(report.what))) : null,
    footnote(details),
    footnote(reportStatusText(report)),
    canMark ? h('div', { class: 'report-actions' },
      marked ? chip('False alarm', 'sage') : null,
      report.false_alarm_locked ? null : button(busy ? 'Saving…' : marked ? 'Undo false alarm' : 'False alarm',
        () => markFalseAlarm(report, !marked), { prominent: false, compact: true, disabled: busy })) : null,
    canMark && marked ? footnote(report.false_alarm_locked ? 'Your partners saw this in a report.'
      : 'Your partners will see this in your next report.') : null,
    errorText(ui.errors[busyKey]));
}

async function markFalseAlarm(report, value) {
  const busyKey = `falseAlarm:${report.id}`;
  ui.busy[busyKey] = true;
  delete ui.errors[busyKey];
  draw();
  try {
    const answer = await api('POST', `/v1/reports/${encodeURIComponent(report.id)}/false-alarm`, { false_alarm: value });
    const updated = answer && typeof answer === 'object' && answer.id === report.id ? answer : { ...report, false_alarm: value };
    ui.reports = (ui.reports || []).map((item) => (item.id === report.id ? { ...item, ...updated } : item));
  } catch (error) {
    if (error.status === 409) {
      delete ui.busy[busyKey];
      await loadReports();
    } else {
      ui.errors[busyKey] = "Couldn't save that. Check your connection and try again.";
    }
  }
  delete ui.busy[busyKey];
  draw();
}

function reportsPage() {
  const loading = !!ui.busy.reportsList;
  const waiting = (ui.reports || []).filter((report) => report.status !== 'reported');
  let list;
  if (ui.reports === null) list = ui.errors.reportsList ? null : footnote('Loading…');
  else if (waiting.length === 0) list = footnote('Nothing is waiting for your next report.');
  else list = h('ul', { class: 'reports' }, waiting.map(reportRow));
  return screen(TITLES.reports, iconButton('sync', 'Refresh', async () => { draw(); await loadReports(); draw(); }, loading), [
    card(null, null,
      h('p', null, 'These were captured on this account and will be in your next report to your partners. '
        + 'If one was flagged incorrectly, mark it as a False alarm so your partners can see that. '
        + "We recommend talking to your partners first: it's easier from you than from a report.")),
    card(null, null, list, errorText(ui.errors.reportsList)),
  ]);
}

// Partner editor: the invite row and the list, with remove buttons in Settings.
function partnerEditor(withRemove) {
  const busy = !!ui.busy.partner;
  let list;
  if (ui.partners === null) list = ui.errors.partners ? null : footnote('Loading…');
  else if (ui.partners.length === 0) list = footnote('No partners yet.');
  else list = h('ul', { class: 'partners' }, ui.partners.map((partner) => h('li', { class: 'row' },
    h('span', { class: 'row-label' }, partner.email), h('span', { class: 'spacer' }),
    chip(...(PARTNER_CHIPS[partner.status] || ['Pending', 'accent'])),
    withRemove ? iconButton('trash', `Remove ${partner.email}`, () => removePartner(partner), busy) : null)));
  return [
    h('form', { class: 'invite-row', novalidate: true, onsubmit: (event) => { event.preventDefault(); invitePartner(); } },
      h('input', { id: 'partner-email', type: 'email', 'aria-label': "Partner's email", placeholder: 'friend@example.com',
        autocomplete: 'off', spellcheck: 'false' }),
      button('Invite', invitePartner, { compact: true, disabled: busy, id: 'partner-invite' })),
    errorText(ui.errors.partners),
    list,
  ];
}

async function reloadPartners() {
  try {
    ui.partners = listOf(await api('GET', '/v1/partners'));
  } catch (error) {
    // Keep the list we have.
  }
}

async function invitePartner() {
  if (ui.busy.partner) return;
  const field = document.getElementById('partner-email');
  const email = (field ? field.value : '').trim().toLowerCase();
  if (!/^[^@\s]+@[^@\s]+\.[^@\s]+$/.test(email)) {
    ui.errors.partners = "That email doesn't look quite right. Please check it.";
    draw();
    return;
  }
  ui.busy.partner = true;
  delete ui.errors.partners;
  draw();
  try {
    const partner = await api('POST', '/v1/partners', { email });
    const others = (ui.partners || []).filter((item) => item.id !== partner.id);
    ui.partners = [...others, partner].sort((a, b) => String(a.email).localeCompare(String(b.email)));
    const current = document.getElementById('partner-email');
    if (current) current.value = '';
  } catch (error) {
    ui.errors.partners = message(error);
    await reloadPartners();
  }
  delete ui.busy.partner;
  draw();
}

async function removePartner(partner) {
  const text = partner.status === 'active'
    ? "We'll email them to let them know they won't get your reports anymore."
    : 'Their invite will be canceled.';
  if (!(await confirmDestructive(`Remove ${partner.email}?`, text, 'Remove'))) return;
  ui.busy.partner = true;
  delete ui.errors.partners;
  draw();
  try {
    await api('DELETE', `/v1/partners/${encodeURIComponent(partner.id)}`);
  } catch (error) {
    if (error.status === 502) ui.errors.partners = "We couldn't email them, so they're still on your list. Please try again later.";
    else if (error.status !== 404) ui.errors.partners = message(error);
  }
  await reloadPartners();
  delete ui.busy.partner;
  draw();
}

async function saveSettings(change, errorKey) {
  delete ui.errors[errorKey];
  try {
    ui.settings = await api('PUT', '/v1/settings', change);
  } catch (error) {
    ui.errors[errorKey] = message(error);
    try {
      ui.settings = await api('GET', '/v1/settings');
    } catch (reloadError) {
      // Keep the settings we have.
    }
  }
  draw();
}

function reportsSettingsCard() {
  const settings = ui.settings;
  const body = settings ? [
    segmented('How often', [['daily', 'Daily'], ['weekly', 'Weekly']], settings.digest_freq,
      (value) => saveSettings({ digest_freq: value }, 'reports')),
    h('label', { class: 'row' }, h('span', { class: 'row-label' }, 'Send at'), h('span', { class: 'spacer' }),
      h('select', { id: 'digest-hour', onchange: (event) => saveSettings({ digest_hour: Number(event.target.value) }, 'reports') },
        Array.from({ length: 24 }, (_, hour) => h('option', { value: hour, selected: hour === settings.digest_hour }, hourLabel(hour))))),
    footnote(settings.digest_freq === 'weekly' ? 'Your partners get one summary a week.' : 'Your partners get one summary a day.'),
  ] : (ui.errors.reports ? null : footnote('Loading…'));
  return card('Reports', 'mail', body, errorText(ui.errors.reports));
}

function explainSensitivity() {
  alertDialog({
    title: 'Reporting sensitivity',
    text: 'Sensitivity sets how sure Wendloft must be before something goes in a report. '
      + 'Medium is where Wendloft starts; High reports anything suggestive, Low only explicit content. '
      + 'If you get too many false positives, talk to your partners before you lower it.',
    actions: [{ label: 'OK', value: true }],
  });
}

async function pickPreset(preset) {
  const [, label, cut] = preset;
  const current = ui.settings && ui.settings.thresholds;
  if (current && cut.digest > current.digest + 0.001) {
    const choice = await alertDialog({
      title: 'Lower sensitivity?',
      text: 'Lowering the reporting sensitivity will alert your accountability partners. We recommend you talk to them first, before making this change.',
      actions: [{ label: `Lower to ${label}`, role: 'destructive', value: true }, { label: 'Cancel', role: 'cancel', value: false }],
    });
    if (choice !== true) return;
  }
  await saveSettings({ thresholds: { digest: cut.digest, urgent: cut.urgent } }, 'sensitivity');
}

function sensitivityCard() {
  const settings = ui.settings;
  const heading = h('div', { class: 'row' }, cardLabel('Sensitivity', 'eye'), h('span', { class: 'spacer' }),
    button('What is this?', explainSensitivity, { prominent: false, compact: true }));
  const override = ui.status.developer && ui.status.developer.thresholds;
  const warning = override && typeof override.digest === 'number'
    ? h('p', { class: 'warning' }, `Overridden in Developer: concerning from ${two(override.digest)}, urgent from ${two(override.urgent)}.`)
    : null;
  if (!settings) {
    return card(null, null, heading, ui.errors.sensitivity ? null : footnote('Sensitivity loads from your server.'), errorText(ui.errors.sensitivity), warning);
  }
  const chosen = presetFor(settings.thresholds);
  return card(null, null, heading,
    segmented(null, PRESETS.map(([key, label]) => [key, label]), chosen ? chosen[0] : null,
      (key) => pickPreset(PRESETS.find(([presetKey]) => presetKey === key))),
    h('ul', { class: 'levels' }, PRESETS.map(([key, label, , description]) =>
      h('li', { class: chosen && chosen[0] === key ? 'level chosen' : 'level' }, h('strong', null, label), h('span', null, description)))),
    chosen ? null : h('p', { class: 'custom' }, 'Custom. Set on the server.'),
    footnote("Only lower the sensitivity if you've had a conversation with your accountability partners first."),
    errorText(ui.errors.sensitivity),
    warning);
}

function devicesCard() {
  let body;
  if (ui.devices === null) body = ui.errors.devices ? null : footnote('Loading your devices…');
  else body = h('ul', { class: 'devices' }, ui.devices.map((device) => h('li', { class: 'row' },
    h('div', { class: 'row-label' }, h('div', null, device.name),
      footnote(device.last_sync_at ? `Last synced ${relative(device.last_sync_at)}` : "Hasn't synced yet")),
    h('span', { class: 'spacer' }),
    iconButton('trash', `Remove ${device.name}`, () => removeDevice(device)))));
  return card('Devices', 'monitor', body, errorText(ui.errors.devices));
}

async function removeDevice(device) {
  if (!(await confirmDestructive(`Remove ${device.name}?`, "That device will be signed out. If it's this one, you'll need to sign in again.", 'Remove'))) return;
  delete ui.errors.devices;
  try {
    await api('DELETE', `/v1/devices/${encodeURIComponent(device.id)}`);
  } catch (error) {
    if (error.status !== 404) ui.errors.devices = message(error);
  }
  try {
    ui.devices = listOf(await api('GET', '/v1/devices'));
  } catch (error) {
    // Keep the list we have.
  }
  await refreshStatus();
  draw();
}

async function accountAction(kind) {
  const signOut = kind === 'signout';
  const confirmed = signOut
    ? await confirmDestructive('Sign out?', `Monitoring turns off on this ${DEVICE.word}, and your partners will see it stop. You can sign back in anytime.`, 'Sign out')
    : await confirmDestructive('Delete your account?', 'Your partners will be emailed that your account was deleted. Your reports and settings are erased, and this can\'t be undone.', 'Delete account');
  if (!confirmed) return;
  ui.busy.account = true;
  delete ui.errors.account;
  draw();
  try {
    await api('POST', signOut ? '/local/signout' : '/local/delete-account');
    forgetAccount();
    ui.route = 'signin';
  } catch (error) {
    ui.errors.account = message(error);
    if (signOut) {
      forgetAccount();
      ui.route = 'signin';
    }
  }
  delete ui.busy.account;
  await refreshStatus();
  draw();
}

function accountCard() {
  const server = ui.status.server;
  const busy = !!ui.busy.account;
  return card('Account', 'lock',
    server ? h('div', { class: 'account-server' }, h('strong', null, server.mode === 'managed' ? 'Wendloft' : 'Your own server'),
      footnote(shownAddress(server))) : null,
    errorText(ui.errors.account),
    h('div', { class: 'button-row' },
      button('Sign out', () => accountAction('signout'), { prominent: false, disabled: busy }),
      button('Delete account', () => accountAction('delete'), { prominent: false, disabled: busy, icon: 'trash', kind: 'danger' })));
}

function settingsPage() {
  return screen(TITLES.settings, null, [
    card('Partners', 'people', partnerEditor(true)),
    reportsSettingsCard(),
    card('Flagged events', 'mail',
      h('p', null, 'See what will be in your next report, and mark a false alarm so your partners know.'),
      button('Open flagged events', () => push('reports'), { prominent: false, compact: true })),
    sensitivityCard(),
    monitoringCard(),
    devicesCard(),
    accountCard(),
    pageLink('Diagnostics', 'pulse', 'diagnostics'),
    ui.status.devBuild ? pageLink('Developer', 'wrench', 'developer') : null,
  ]);
}

// ---------------------------------------------------------------------------
// Diagnostics, console log and developer
// ---------------------------------------------------------------------------

function readout(name, value) {
  return h('div', { class: 'readout' }, h('span', { class: 'readout-name' }, name), h('span', { class: 'readout-value' }, value));
}

function number(value) {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

function diagnosticsPage() {
  const status = ui.status;
  const stats = status.stats || {};
  const sync = status.sync || {};
  const memory = status.memory || {};
  let monitoring = 'active';
  if (status.paused) monitoring = `paused (${status.paused})`;
  else if (stats.lastScanAt && !status.capturing) monitoring = "can't see the screen";
  const server = status.server
    ? `${status.server.mode === 'managed' ? 'Wendloft (managed)' : 'Self-hosted'} · ${shownAddress(status.server)}`
    : 'Not chosen';
  return screen(TITLES.diagnostics, null, [
    card(null, null,
      readout('Monitoring state', monitoring),
      readout('Monitors', `${number(stats.healthy)} of ${number(stats.outputs)} captured`),
      readout('Last check', stats.lastScanAt ? timeOf(stats.lastScanAt) : 'None yet'),
      readout('Last change on screen', stats.lastChangeAt ? timeOf(stats.lastChangeAt) : 'None yet'),
      readout('Last sync', sync.lastAt ? dateTimeOf(sync.lastAt) : 'Not since Wendloft started'),
      readout('Last sync result', sync.lastResult || 'None yet'),
      readout('Waiting to send', `${number(status.queue)} events`),
      readout('Detection', stats.model || 'Loads when a photo is on screen.'),
      readout('Photos checked', `${number(stats.regionsScored)} (${number(stats.stage2Runs)} looked at closer)`),
      readout('Frames checked', `${number(stats.framesAnalyzed)} (${number(stats.ocrRuns)} read for text)`),
      readout('Text (OCR)', stats.ocr || '—'),
      readout('Memory', `${number(memory.workingSetMb)} MB in use (${number(memory.privateMb)} MB private)`),
      readout('Server', server),
      readout(`This ${DEVICE.word}`, [status.device, status.os].filter(Boolean).join(' · ')),
      readout('App version', status.version || '')),
    pageLink('Console log', 'doc', 'log'),
  ]);
}

async function openLogFolder() {
  delete ui.errors.log;
  try {
    await api('POST', '/local/open-logs');
  } catch (error) {
    ui.errors.log = message(error);
  }
  draw();
}

function logPage() {
  const lines = ui.status.log;
  return screen(TITLES.log, null, [
    card(null, null,
      h('pre', { class: 'log' }, Array.isArray(lines) ? lines.join('\n') : 'Loading…'),
      DEVICE.logFolder ? button('Open log folder', openLogFolder, { prominent: false, compact: true }) : null,
      errorText(ui.errors.log)),
  ], true);
}

async function setDeveloper(changes) {
  delete ui.errors.dev;
  try {
    const answer = await api('PUT', '/local/developer', changes);
    if (answer && ui.status) ui.status.developer = answer;
  } catch (error) {
    ui.errors.dev = message(error);
  }
  await refreshStatus();
  draw();
}

function devValue(key) {
  const overrides = (ui.status && ui.status.developer) || {};
  if (overrides[key] !== null && overrides[key] !== undefined) return overrides[key];
  return ((ui.status && ui.status.effective) || {})[key];
}

function clampStep(x, min, max, step, fixed) {
  let value = Math.min(max, Math.max(min, Math.round(x / step) * step));
  if (fixed !== undefined) value = Number(value.toFixed(fixed));
  return value;
}

function devStepper(label, key, min, max, step, unit = '', format, fixed) {
  const v = Number(devValue(key));
  const shown = format ? format(v) : (fixed !== undefined ? v.toFixed(fixed) : String(v)) + unit;
  return stepper(label, shown,
    () => setDeveloper({ [key]: clampStep(v - step, min, max, step, fixed) }),
    () => setDeveloper({ [key]: clampStep(v + step, min, max, step, fixed) }),
    !(v > min), !(v < max));
}

function note(text) {
  return footnote(text, 'note');
}

function each(n, ms) {
  return n ? `${n} × ${Math.round(number(ms) / n)} ms` : 'none';
}

function nowCard() {
  const status = ui.status;
  const minute = status.minute;
  const stats = status.stats || {};
  const parts = [readout('Memory', `${Math.round(number((status.memory || {}).workingSetMb))} MB`),
    note("This process's memory in use, the number Task Manager shows.")];
  if (minute) {
    const marqo = minute.marqo || {};
    const closer = minute.stage2 || {};
    const cues = closer.cues || {};
    const ocr = minute.ocr || {};
    const model = String(closer.model || '').replace(/^s2=/, '');
    parts.push(
      readout('CPU', `${number(minute.cpuPct).toFixed(1)}%`),
      note(`Wendloft's CPU over the last minute of scanning, as a share of one core (${number(minute.cpuPctAll).toFixed(2)}% of the whole PC). Power: ${minute.power}.`),
      readout('Scans', `${number(minute.ticks)} (${number(minute.changedTicks)} with a change)`),
      readout('Frames read', minute.frames ? `${minute.frames} × ${(number(minute.frameMs) / minute.frames).toFixed(1)} ms` : 'none'),
      readout('Photos (Marqo)', each(marqo.runs, marqo.ms) + (marqo.loads ? `, loaded ${marqo.loads}×` : '')),
      readout(`Closer looks (${model})`, each(closer.runs, closer.ms)
        + (closer.loads ? `, loaded ${closer.loads}× (${Math.round(number(closer.loadMs) / closer.loads)} ms)` : '')),
      readout('Sent by', `Marqo ${number(cues.marqo)} · skin ${number(cues.skin)} · window ${number(cues.window)} · every ${number(cues.always)} · add-on ${number(cues.vision)}`),
      readout('Skipped (Marqo alone)', String(number(closer.skipped))),
      readout('Add-on overruled (stood in)', `${number(closer.overruled)} (${number(closer.standIns)})`),
      readout('Text read (OCR)', each(ocr.runs, ocr.ms)),
      readout('Window checks', String(number(minute.windowPasses))),
      readout('Seen before (no model run)', String(number(minute.seenHits))),
      readout("Last minute's log line", minute.line || ''));
  } else {
    parts.push(note("The first minute's numbers come after a minute of scanning (the log gets a stats line each minute)."));
  }
  parts.push(readout('Last scored', stats.lastScored || 'Nothing scored yet.'));
  return card('Now', 'pulse', parts);
}

// "Sync now" waits for the agent's background fetch: a new checkedAt, a new note, or 60 s.
let tuningWait = null;

function tuningWaitOver(tuning) {
  if (!tuningWait) return true;
  return tuning.checkedAt !== tuningWait.checkedAt || tuning.note !== tuningWait.note || Date.now() - tuningWait.since >= 60000;
}

async function syncTuning() {
  const tuning = ui.status.tuning || {};
  tuningWait = { checkedAt: tuning.checkedAt, note: tuning.note, since: Date.now() };
  ui.busy.tuning = true;
  delete ui.errors.tuning;
  draw();
  setTimeout(draw, 60000);
  try {
    await api('POST', '/local/tuning/sync');
  } catch (error) {
    ui.errors.tuning = message(error);
    tuningWait = null;
    delete ui.busy.tuning;
  }
  draw();
}

function tuningCard() {
  const status = ui.status;
  const tuning = status.tuning || {};
  if (ui.busy.tuning && tuningWaitOver(tuning)) {
    delete ui.busy.tuning;
    tuningWait = null;
  }
  const asking = !!ui.busy.tuning;
  const version = tuning.version || (tuning.json ? 'unnamed' : 'none');
  const details = tuning.json ? h('details', { class: 'json', open: ui.jsonOpen,
    ontoggle: (event) => { ui.jsonOpen = event.target.open; } }, h('summary', null, 'Show the JSON'), h('pre', null, tuning.json)) : null;
  return card('Server tuning', 'sync',
    readout('Version', version),
    readout('Last asked', tuning.checkedAt ? dateTimeOf(tuning.checkedAt) : 'never'),
    note(tuning.note || `The server's tuning for ${DEVICE.os} (${DEVICE.tuningFile}) sets this ${DEVICE.word}'s levels' cut-offs, the keyword lists, the episode window and the scan interval. A setting changed here wins over it until Reset tuning. Asked on the first sync after Wendloft starts, then once a day.`),
    button(asking ? 'Asking…' : 'Sync now', syncTuning, { prominent: false, compact: true, disabled: asking }),
    errorText(ui.errors.tuning),
    details);
}

async function testModeAction(method) {
  ui.busy.test = true;
  delete ui.errors.test;
  draw();
  try {
    await api(method, '/v1/test-mode');
  } catch (error) {
    ui.errors.test = message(error);
  }
  delete ui.busy.test;
  await refreshStatus();
  draw();
}

function testModeCard() {
  const status = ui.status;
  const left = status.testMode && status.testUntil ? Date.parse(status.testUntil) - Date.now() : 0;
  let body;
  if (left > 0) {
    const seconds = Math.floor(left / 1000);
    const minutes = Math.floor(seconds / 60);
    body = [
      h('div', { class: 'row' }, h('span', { class: 'test-clock', 'aria-label': `${minutes} minutes left` },
        `${minutes}:${String(seconds % 60).padStart(2, '0')} left`), h('span', { class: 'spacer' }), chip('Active', 'sage')),
      note(`Open a page with the word “dog” or ${TEST_DOMAIN}. Your partners get a note marked as a test.`),
      button('End test', () => testModeAction('DELETE'), { prominent: false, compact: true, disabled: !!ui.busy.test }),
    ];
  } else {
    body = [
      note(`The word “dog” or ${TEST_DOMAIN} on screen counts as a flag for 60 minutes. Real monitoring keeps running.`),
      button(ui.busy.test ? '…' : 'Try a test', () => testModeAction('POST'), { compact: true, disabled: !!ui.busy.test }),
    ];
  }
  return card('Test mode', 'flask', body, errorText(ui.errors.test));
}

const MODE_NOTES = {
  off: "Marqo alone scores photos; it can't reach urgent by itself, so only keywords and test hits can. The closer-look model is freed.",
  flags: "A closer look when Marqo's score or the skin share passes its gate, within the budget; a spot the closer look keeps calling neutral waits longer each time. With Freepik's neutral rule on, a photo the Wendloft vision add-on flags gets one too (below). Default.",
  always: 'A closer look at every newly scored photo, within the budget. The most thorough and the most CPU.',
};

function pipelineCard() {
  const mode = devValue('stage2Mode') || 'flags';
  const model = devValue('stage2Model') || 'freepik';
  const parts = [
    segmented('Closer look', [['off', 'Off'], ['flags', 'Flags'], ['always', 'Every']], mode, (value) => setDeveloper({ stage2Mode: value })),
    note(MODE_NOTES[mode]),
  ];
  if (mode !== 'off') {
    parts.push(segmented('Closer-look model', [['freepik', 'Freepik'], ['mobilenet', 'MobileNet']], model, (value) => setDeveloper({ stage2Model: value })),
      note(model === 'mobilenet'
        ? 'MobileNet (224 px): about 10 ms a look, but its "sexy" class is weak on swimwear, so Medium and High catch less. Downloaded from your server when chosen.'
        : 'Freepik (EVA02, 448 px, int8): neutral, low (suggestive), medium and high. About 2 s a look on a laptop; the installer has it. Default.'));
  }
  parts.push(toggle('Wendloft vision add-on', devValue('suggestiveHead') !== false, (on) => setDeveloper({ suggestiveHead: on })),
    note("The Wendloft vision add-on on Marqo counts as suggestive on Medium and High at its own cut-offs (review 0.60 and urgent 0.80 unless the server's tuning moves them), unless Freepik's neutral rule overrules it (below). Only when the Marqo model has it. Default: on."));
  if (mode !== 'off' && model === 'freepik') {
    const overrules = devValue('neutralOverrules') !== false;
    parts.push(toggle("Freepik's neutral overrules", overrules, (on) => setDeveloper({ neutralOverrules: on })),
      note("When Freepik's closer look calls a photo neutral, the Wendloft vision add-on's swimwear, underwear or revealing flag on it counts for nothing, and so does its flag for the next 30 s on any photo at the same place on screen that gets no closer look of its own; Freepik's own scores count as before. On Medium and High a photo the add-on flags gets a closer look within the per-minute budget, except at a place where Freepik overruled the add-on in the last 30 s. Freepik only. Default: on."));
    if (overrules) {
      parts.push(devStepper('Overrules from', 'neutralOverrulesFrom', 0.5, 1, 0.01, '', undefined, 2),
        note('Freepik\'s neutral score from which it overrules the add-on. Lower overrules more of its flags; higher, fewer. Default: 0.95.'));
    }
  }
  parts.push(toggle('Log every region', devValue('logRegions') === true, (on) => setDeveloper({ logRegions: on })),
    note("Writes a log line for every newly scored photo: Marqo's score, the Wendloft vision add-on's three outputs, the skin share, the closer look's verdict when it ran, and the score that counted. Numbers only, never pixels or text; about one line per new photo on screen. Default: off."));
  if (mode === 'flags') {
    parts.push(devStepper('Marqo gate', 'marqoGate', 0.05, 1, 0.05, '', undefined, 2),
      note("Marqo's score that sends a photo for a closer look. Lower looks at more photos (more CPU); higher looks at fewer. Default: 0.15."),
      devStepper('Skin gate', 'skinGate', 0.05, 1, 0.05, '', undefined, 2),
      note('The share of skin-coloured pixels that sends a photo for a closer look (swimwear and partial nudity often score low on Marqo). Default: 0.35.'),
      toggle('Back off on Marqo hits', devValue('backoffMarqoHits') === true, (on) => setDeveloper({ backoffMarqoHits: on })),
      note("A Marqo hit also waits out a spot's back-off (10 s up to 60 s while the closer look keeps calling it neutral), as the skin cue does. Saves CPU on borderline video; a spot already called neutral that turns explicit without Marqo rising is looked at up to 60 s later. Default: off."));
  }
  if (mode !== 'off') {
    parts.push(devStepper('Closer looks a minute', 'stage2PerMinute', 1, 60, 1),
      note('At most this many closer looks a minute; past that a photo counts on Marqo alone. Default: 6.'),
      devStepper('Keep it loaded', 'keepLoadedSeconds', 10, 600, 10, ' s'),
      note('The closer-look model stays loaded this long after its last look. Loading it again costs about a look\'s CPU; staying loaded costs its memory (about 150 MB for Freepik). Default: 150 s.'));
  }
  parts.push(h('hr', { class: 'divider' }),
    devStepper('Scan every', 'sampleIntervalSeconds', 2, 30, 1, ' s'),
    note('Time between scans. Shorter catches brief content sooner and costs more CPU while the screen changes (a video); Battery Saver makes it twice as long. Default: 5 s.'),
    devStepper('Read text every', 'ocrIntervalSeconds', 5, 300, 5, ' s'),
    note('On-screen text is read at most this often, when the screen has changed. About 0.6 s of CPU a read. Default: 30 s.'),
    devStepper('After a new title', 'ocrTitleSeconds', 0, 120, 5, ' s'),
    note('A new window title (a new page) brings the read forward, but no sooner than this after the last one. Default: 10 s.'),
    devStepper('Check the window every', 'windowCheckSeconds', 0, 300, 10, '', (v) => (v === 0 ? 'Never' : `${v} s`)),
    note("With no photo on screen, the window in front is scored this often (drawings don't look like photos). 0 never does. Default: 30 s."));
  return card('Detection pipeline', 'layers', parts, errorText(ui.errors.dev));
}

let episodesResetTimer = null;

async function resetEpisodes() {
  try {
    await api('POST', '/local/episodes/reset');
    ui.busy.episodes = true;
    clearTimeout(episodesResetTimer);
    episodesResetTimer = setTimeout(() => { delete ui.busy.episodes; draw(); }, 2000);
  } catch (error) {
    ui.errors.dev = message(error);
  }
  draw();
}

function cutoffsCard() {
  const status = ui.status;
  const overrides = status.developer || {};
  const o = overrides.thresholds;
  const effective = (status.effective && status.effective.thresholds) || {};
  const e = { digest: typeof effective.digest === 'number' ? effective.digest : 0.6, urgent: typeof effective.urgent === 'number' ? effective.urgent : 0.9 };
  const parts = [
    toggle('Override cut-offs', !!o, (on) => setDeveloper({ thresholds: on ? { digest: e.digest, urgent: e.urgent } : null })),
    note('Uses these instead of the server\'s sensitivity. At or above Concerning a scan goes in the next report; at or above Urgent it warns you and emails your partners right away. Default: off.'),
  ];
  if (o) {
    const move = (x) => clampStep(x, 0, 1, 0.05, 2);
    const setDigest = (d) => setDeveloper({ thresholds: { digest: d, urgent: Math.max(o.urgent, d) } });
    const setUrgent = (u) => setDeveloper({ thresholds: { digest: Math.min(o.digest, u), urgent: u } });
    parts.push(
      stepper('Concerning from', two(o.digest), () => setDigest(move(o.digest - 0.05)), () => setDigest(move(o.digest + 0.05)), o.digest <= 0, o.digest >= 1),
      stepper('Urgent from', two(o.urgent), () => setUrgent(move(o.urgent - 0.05)), () => setUrgent(move(o.urgent + 0.05)), o.urgent <= 0, o.urgent >= 1));
  }
  const windowOverride = overrides.episodeWindowSeconds;
  const windowOn = windowOverride !== null && windowOverride !== undefined;
  const win = windowOn ? windowOverride : (typeof (status.effective || {}).windowSeconds === 'number' ? status.effective.windowSeconds : 120);
  parts.push(toggle('Override episode window', windowOn, (on) => setDeveloper({ episodeWindowSeconds: on ? win : null })),
    note(`Flags closer together than this share one event for your partners (emails); the warning on this ${DEVICE.word} doesn't wait for it. 0 sends an event for every flag. Default: off (120 s).`));
  if (windowOn) {
    parts.push(stepper('Episode window', win === 0 ? 'Every flag' : `${win} s`,
      () => setDeveloper({ episodeWindowSeconds: Math.max(0, win - 30) }),
      () => setDeveloper({ episodeWindowSeconds: Math.min(600, win + 30) }), win <= 0, win >= 600));
  }
  parts.push(
    toggle('Urgent needs two captures', devValue('urgentNeedsTwo') !== false, (on) => setDeveloper({ urgentNeedsTwo: on })),
    note("A scan at Urgent with no other at Urgent within about 13 s isn't reported, so something gone within 4 s stays off the report; Wendloft looks again 4 s later, so what stays on screen confirms itself. Default: on."),
    toggle('Concerning needs two captures', devValue('reviewNeedsTwo') !== false, (on) => setDeveloper({ reviewNeedsTwo: on })),
    note("A scan at the concerning level with no other flagged scan within about 13 s isn't reported, so something gone by the next look stays off the report; Wendloft looks again 4 s later. Default: on."),
    toggle('Next capture confirms', devValue('nextCaptureConfirms') !== false, (on) => setDeveloper({ nextCaptureConfirms: on })),
    note('Only the next look confirms a held scan: a scan under the concerning level in between drops the hold, so flagged, clean, flagged isn\'t reported. Off, any two flagged scans within about 13 s pair. Default: on.'),
    button(ui.busy.episodes ? 'Episodes reset' : 'Reset episodes', resetEpisodes, { prominent: false, compact: true, disabled: !!ui.busy.episodes }),
    note('Forgets running episodes, so the next flag sends an event.'));
  return card('Cut-offs and episodes', 'sliders', parts);
}

// "Check now" waits until a later status shows the models' notes changed.
let modelsWait = null;

function modelNotes(models) {
  return JSON.stringify((models || []).map((model) => model.note));
}

async function checkModels() {
  modelsWait = modelNotes(ui.status.models);
  ui.busy.models = true;
  delete ui.errors.models;
  draw();
  try {
    await api('POST', '/local/models/check');
  } catch (error) {
    ui.errors.models = message(error);
    modelsWait = null;
    delete ui.busy.models;
  }
  draw();
}

async function deleteModels() {
  const confirmed = await confirmDestructive('Delete downloaded models?', "Wendloft goes back to the installer's copies until the next check.", 'Delete');
  if (!confirmed) return;
  delete ui.errors.models;
  for (const model of ui.status.models || []) {
    try {
      await api('POST', '/local/models/delete', { slot: model.slot });
    } catch (error) {
      ui.errors.models = message(error);
    }
  }
  await refreshStatus();
  draw();
}

const MODEL_SOURCES = { installer: "the installer's copy" };

function modelsCard() {
  const status = ui.status;
  const models = Array.isArray(status.models) ? status.models : [];
  if (ui.busy.models && modelsWait !== null && modelNotes(models) !== modelsWait) {
    delete ui.busy.models;
    modelsWait = null;
  }
  const checking = !!ui.busy.models;
  const anyDownloaded = models.some((model) => model.source === 'server');
  return card('Models', 'box',
    models.map((model) => readout(model.title,
      [model.source === 'server' ? `from the server, ${model.version}` : MODEL_SOURCES[model.source] || 'not checked yet',
        model.note].filter(Boolean).join('\n'))),
    note("From your server, checked against its SHA-256 before it's used; until then, the installer's copies. A newer version downloads by itself on the first sync after Wendloft starts, then once a day."),
    h('div', { class: 'button-row' },
      button(checking ? 'Checking…' : 'Check now', checkModels, { prominent: false, compact: true, disabled: checking }),
      button('Delete downloads', deleteModels, { prominent: false, compact: true, disabled: !anyDownloaded })),
    toggle('Download on metered connections', !!(status.developer || {}).meteredDownloads, (on) => setDeveloper({ meteredDownloads: on })),
    note(['Lets the next download use a metered connection (a phone hotspot, a capped plan).',
      status.metered ? 'This connection is metered.' : null, 'Default: off.'].filter(Boolean).join(' ')),
    errorText(ui.errors.models));
}

const SEND_NOW_FAILURES = { 409: 'No confirmed partner yet', 429: 'Wait 10 minutes after the last report' };

async function sendReportNow() {
  ui.busy.report = true;
  draw();
  try {
    await api('POST', '/v1/reports/send-now');
    ui.devResult = 'Report sent';
  } catch (error) {
    ui.devResult = SEND_NOW_FAILURES[error.status] || "Couldn't send. Try again.";
  }
  delete ui.busy.report;
  draw();
}

async function resetTuning() {
  if (!(await confirmDestructive('Reset tuning?', null, 'Reset tuning'))) return;
  try {
    await api('POST', '/local/developer/reset-tuning');
  } catch (error) {
    ui.errors.dev = message(error);
  }
  await refreshStatus();
  draw();
}

async function resetOnboarding() {
  if (!(await confirmDestructive('Reset Wendloft?', "You'll be signed out, and your partners will be told.", 'Reset'))) return;
  try {
    await api('POST', '/local/reset');
  } catch (error) {
    ui.errors.dev = message(error);
  }
  forgetAccount();
  ui.route = 'signin';
  await refreshStatus();
  draw();
}

function toolsCard() {
  return card('Tools', 'wrench',
    button(ui.busy.report ? 'Sending…' : 'Send report now', sendReportNow, { prominent: false, compact: true, disabled: !!ui.busy.report }),
    note(ui.devResult || 'Sends your partners the report now instead of at its time. Once every 10 minutes.'),
    button('Reset tuning', resetTuning, { prominent: false, compact: true }),
    note("Everything under Detection pipeline and Cut-offs and episodes goes back to the server's tuning, or the built-in default where it sets nothing."),
    button('Reset onboarding', resetOnboarding, { prominent: false, compact: true, kind: 'danger' }),
    note(`Signs out and clears this ${DEVICE.word}'s Wendloft data, back to the welcome screen.`));
}

function developerPage() {
  return screen(TITLES.developer, null, [nowCard(), tuningCard(), testModeCard(), pipelineCard(), cutoffsCard(), modelsCard(), toolsCard()], true);
}

// ---------------------------------------------------------------------------
// Start
// ---------------------------------------------------------------------------

draw();
tick();
