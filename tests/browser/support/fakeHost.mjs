// A stand-in for the desktop host's page scripts, placed into the shell page's
// top frame before its own scripts run (framed documents never get it): the
// command bridge and a notification shim backed by it, as the host's are.
// Every command is recorded in window.__fakeHost.calls; answers come from
// window.__fakeHost.answers: { [command]: { value } | { error } | { hold: true } }.
function installFakeHost(options) {
  if (window !== window.top) return;
  const channels = new Map();
  let nextChannel = 1;
  const fake = {
    calls: [],
    answers: { ...options.answers },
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

  let permission = options.permission ?? 'default';
  class HostNotification {
    static get permission() {
      return permission;
    }
    static async requestPermission() {
      const answer = await bridge.invoke('notification|requestNotificationPermission');
      permission = answer === 'prompt' || answer === 'prompt-with-rationale' ? 'default' : answer;
      return answer;
    }
    constructor(title, options = {}) {
      void bridge.invoke('notification|showNativeNotification', { options: Object.freeze({ ...options, title }) });
    }
  }
  Object.defineProperty(window, 'Notification', { value: HostNotification, configurable: true, writable: true });
}

export async function addFakeHost(context, options = {}) {
  await context.addInitScript(installFakeHost, options);
}

export function hostCalls(page, group) {
  return page.evaluate(
    (g) => window.__fakeHost.calls.filter((c) => !g || c.command.startsWith(`${g}|`)),
    group ?? null,
  );
}
