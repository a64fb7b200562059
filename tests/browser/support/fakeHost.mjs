// A stand-in for the desktop host's page scripts, placed into the shell page's
// top frame before its own scripts run (framed documents never get it): a
// command bridge, and over it the host's own notification shim, as the host
// injects it. Every command is recorded in window.__fakeHost.calls; answers come
// from window.__fakeHost.answers: { [command]: { value } | { error } | { hold: true } }.
// `permission` is what the notification service holds: the answer to the shim's
// query at page load (granted: true, denied: false), unless `answers` set one.
import { loadPageScript } from '../../../scripts/pageScripts.mjs';

const NOTIFICATION_SHIM = loadPageScript('host/page-scripts/notification-shim.js');

function installFakeHost(options) {
  if (window !== window.top) return;
  const channels = new Map();
  let nextChannel = 1;
  const fake = {
    calls: [],
    answers: {
      'notification|queryNotificationPermission': {
        value: { granted: true, denied: false }[options.permission] ?? null,
      },
      ...options.answers,
    },
    channels,
    send(id, message) {
      channels.get(id)(message);
    },
  };
  Object.defineProperty(window, '__fakeHost', { value: fake });
  const bridge = {
    invoke(command, args) {
      fake.calls.push({ command, args: args === undefined ? null : JSON.parse(JSON.stringify(args)) });
      const answer = fake.answers[command];
      if (answer && answer.hold) return new Promise(() => {});
      if (answer && 'error' in answer) return Promise.reject(answer.error);
      return Promise.resolve(answer ? answer.value : null);
    },
    createChannel(onMessage) {
      const id = nextChannel++;
      channels.set(id, onMessage);
      return id;
    },
  };
  window.__HELMARK_HOST__ = bridge;
}

// One script, the bridge first: the order of separate init scripts is not defined.
export async function addFakeHost(context, options = {}) {
  await context.addInitScript({ content: `(${installFakeHost})(${JSON.stringify(options)});\n${NOTIFICATION_SHIM}` });
}

// The commands the page sent, of one group or all.
export function hostCalls(page, group) {
  return page.evaluate(
    (g) => window.__fakeHost.calls.filter((c) => !g || c.command.startsWith(`${g}|`)),
    group ?? null,
  );
}
