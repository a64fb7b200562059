// The demo back office's page: drives the desktop shell over window messages
// exactly as a real back office would, with plain controls for a person (and
// the end-to-end scenarios) to change what it reports and how it answers.
const $ = (id) => document.getElementById(id);
const framed = window.parent !== window;

// Settings of the demo itself live in sessionStorage, so a refresh of the
// frame keeps them (a silent page stays silent, a withheld answer stays withheld).
const SETTINGS_KEY = 'demo.settings';
const AGENT_KEY = 'demo.agent';
const defaults = {
  presence: 'online',
  im: 'connected',
  paused: false,
  active: true,
  silent: false,
  answerMode: 'result',
  answerDelay: 800,
  failNext: false,
  theme: 'light',
};
const settings = { ...defaults, ...readSettings() };

function readSettings() {
  try {
    return JSON.parse(sessionStorage.getItem(SETTINGS_KEY) || '{}');
  } catch {
    return {};
  }
}

function saveSettings() {
  try {
    sessionStorage.setItem(SETTINGS_KEY, JSON.stringify(settings));
  } catch {
    /* storage may be unavailable; the demo still works for this page */
  }
}

function post(type, payload) {
  if (framed) window.parent.postMessage(payload === undefined ? { type } : { type, payload }, '*');
}

function currentStatus() {
  const status = {
    staffId: 'demo-agent-1',
    status: settings.presence,
    servicePaused: settings.paused,
    isActive: settings.active,
    imError: null,
    connectionUpdatedAt: new Date().toISOString(),
  };
  if (settings.im === 'connected') status.imConnected = true;
  if (settings.im === 'connecting') Object.assign(status, { imConnected: false, imConnecting: true });
  if (settings.im === 'disconnected') Object.assign(status, { imConnected: false, imConnecting: false });
  return status;
}

function postStatus() {
  if (!settings.silent) post('HELMARK_DESKTOP_SERVICE_STATUS', currentStatus());
}

function postTheme() {
  document.documentElement.classList.toggle('dark', settings.theme === 'dark');
  $('theme-current').textContent = settings.theme === 'dark' ? '深色' : '浅色';
  post('HELMARK_DESKTOP_THEME', { theme: settings.theme });
}

// ----- reception status -----------------------------------------------------

// One preset per presentation the shell can show for a reported status.
const PRESETS = [
  ['在线接待', { presence: 'online', im: 'connected', paused: false, active: true }],
  ['忙碌中', { presence: 'busy', im: 'connected', paused: false, active: true }],
  ['未接入接待', { presence: 'offline', im: 'connected', paused: false, active: true }],
  ['暂停接待', { presence: 'online', im: 'connected', paused: true, active: true }],
  ['账号停用', { presence: 'online', im: 'connected', paused: false, active: false }],
  ['消息通道连接中', { presence: 'online', im: 'connecting', paused: false, active: true }],
  ['消息通道未连接', { presence: 'online', im: 'disconnected', paused: false, active: true }],
];

function showStatusControls() {
  $('status-presence').value = settings.presence;
  $('status-im').value = settings.im;
  $('status-paused').checked = settings.paused;
  $('status-active').checked = settings.active;
  $('status-silent').checked = settings.silent;
  $('answer-mode').value = settings.answerMode;
  $('answer-delay').value = String(settings.answerDelay);
  $('answer-fail-next').checked = settings.failNext;
}

function changeSettings(changes) {
  Object.assign(settings, changes);
  saveSettings();
  showStatusControls();
  postStatus();
}

function bindStatusControls() {
  $('status-presence').addEventListener('change', (e) => changeSettings({ presence: e.target.value }));
  $('status-im').addEventListener('change', (e) => changeSettings({ im: e.target.value }));
  $('status-paused').addEventListener('change', (e) => changeSettings({ paused: e.target.checked }));
  $('status-active').addEventListener('change', (e) => changeSettings({ active: e.target.checked }));
  $('status-silent').addEventListener('change', (e) => changeSettings({ silent: e.target.checked }));
  $('answer-mode').addEventListener('change', (e) => changeSettings({ answerMode: e.target.value }));
  $('answer-delay').addEventListener('change', (e) => {
    const delay = Math.min(10000, Math.max(0, Number(e.target.value) || 0));
    changeSettings({ answerDelay: delay });
  });
  $('answer-fail-next').addEventListener('change', (e) => changeSettings({ failNext: e.target.checked }));
  for (const [label, preset] of PRESETS) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = label;
    button.dataset.preset = label;
    button.addEventListener('click', () => changeSettings(preset));
    $('presets').append(button);
  }
}

// ----- pause and resume -----------------------------------------------------

let toggleRequests = 0;

function answerToggle(servicePaused) {
  if (settings.failNext) {
    changeSettings({ failNext: false });
    post('HELMARK_DESKTOP_SERVICE_TOGGLE_RESULT', { ok: false, error: '演示后台：本次切换失败，请稍后重试。' });
    return;
  }
  if (settings.answerMode === 'none') return;
  Object.assign(settings, { paused: servicePaused });
  saveSettings();
  showStatusControls();
  if (settings.answerMode === 'status') postStatus();
  else post('HELMARK_DESKTOP_SERVICE_TOGGLE_RESULT', { ok: true, status: settings.presence, servicePaused });
}

function onMessage(event) {
  if (!framed || event.source !== window.parent) return;
  const data = event.data;
  if (data?.type !== 'HELMARK_DESKTOP_SERVICE_TOGGLE' || typeof data.payload?.servicePaused !== 'boolean') return;
  toggleRequests += 1;
  $('toggle-requests').textContent = String(toggleRequests);
  $('last-toggle').textContent = JSON.stringify({ origin: event.origin, servicePaused: data.payload.servicePaused });
  const servicePaused = data.payload.servicePaused;
  setTimeout(() => answerToggle(servicePaused), settings.answerDelay);
}

// ----- notifications --------------------------------------------------------

let notificationCount = 0;

const NOTIFICATIONS = {
  'notify-ticket': () => ({
    title: '新的客户消息',
    body: '访客 张先生：你好，我的订单还没有发货。',
    ticketId: 'T-1024',
    notificationId: `demo-message-${Date.now()}-${++notificationCount}`,
    eventType: 'message.created',
    channelId: 'web',
    channelType: 'website',
  }),
  'notify-url': () => ({
    title: '工单已更新',
    body: '工单 T-2048 有新的回复。',
    url: '/tickets?ticket_id=T-2048',
    tag: `demo-ticket-${Date.now()}-${++notificationCount}`,
    eventType: 'ticket.updated',
  }),
  'notify-plain': () => ({
    title: '系统公告',
    body: '今晚 22:00 起系统维护十分钟。',
    tag: `demo-notice-${Date.now()}-${++notificationCount}`,
  }),
};

// ----- sign-in --------------------------------------------------------------

async function showSession() {
  let name = null;
  try {
    const response = await fetch('/api/session', { cache: 'no-store' });
    name = (await response.json()).name;
  } catch {
    /* shown as signed out */
  }
  $('cookie-session').textContent = name ? `已登录：${name}` : '未登录';
  let stored = null;
  try {
    stored = localStorage.getItem(AGENT_KEY);
  } catch {
    /* storage unavailable */
  }
  $('storage-session').textContent = stored ? `记住了：${stored}` : '空';
}

async function signIn(event) {
  event.preventDefault();
  const name = $('signin-name').value.trim();
  const response = await fetch('/api/signin', {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ name }),
  });
  if (response.ok) {
    try {
      localStorage.setItem(AGENT_KEY, name);
    } catch {
      /* storage unavailable */
    }
  }
  await showSession();
}

async function signOut() {
  await fetch('/api/signout', { method: 'POST' });
  try {
    localStorage.removeItem(AGENT_KEY);
  } catch {
    /* storage unavailable */
  }
  await showSession();
}

// ----- start ----------------------------------------------------------------

function start() {
  const url = new URL(location.href);
  if (url.pathname === '/tickets') {
    $('ticket-card').hidden = false;
    $('ticket-id').textContent = url.searchParams.get('ticket_id') || '（全部工单）';
  }
  bindStatusControls();
  showStatusControls();
  $('theme-light').addEventListener('click', () => {
    settings.theme = 'light';
    saveSettings();
    postTheme();
  });
  $('theme-dark').addEventListener('click', () => {
    settings.theme = 'dark';
    saveSettings();
    postTheme();
  });
  for (const [id, make] of Object.entries(NOTIFICATIONS)) {
    $(id).addEventListener('click', () => post('HELMARK_DESKTOP_NOTIFICATION', make()));
  }
  $('signin-form').addEventListener('submit', signIn);
  $('signout').addEventListener('click', signOut);
  window.addEventListener('message', onMessage);
  postTheme();
  postStatus();
  void showSession();
}

start();
