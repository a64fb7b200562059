// A stand-in for the desktop host's command bridge, placed into the shell
// page's top frame before its scripts run (framed documents never get it).
// It records every command in window.__fakeHost.calls; a test sets answers
// in window.__fakeHost.answers: { [command]: { value } | { error } }.
function installFakeHost() {
  if (window !== window.top) return;
  const channels = new Map();
  let nextChannel = 1;
  const fake = {
    calls: [],
    answers: {},
    channels,
    send(id, message) {
      channels.get(id)(message);
    },
  };
  Object.defineProperty(window, '__fakeHost', { value: fake });
  window.__HELMARK_HOST__ = {
    invoke(command, args) {
      fake.calls.push({ command, args: args === undefined ? null : JSON.parse(JSON.stringify(args)) });
      const answer = fake.answers[command];
      if (answer && 'error' in answer) return Promise.reject(answer.error);
      return Promise.resolve(answer ? answer.value : null);
    },
    createChannel(onMessage) {
      const id = nextChannel++;
      channels.set(id, onMessage);
      return id;
    },
  };
}

export async function addFakeHost(context) {
  await context.addInitScript(installFakeHost);
}
