// Host command client in the shell page's own script world (top frame only).
// Requests go as DOM events to the host's bridge world, which alone can reach
// the host; answers and channel messages come back the same way. All event
// details are JSON texts.
(() => {
  if (window !== window.top || window.__HELMARK_HOST__) return;
  const pending = new Map();
  const channels = new Map();
  let nextRequest = 1;
  let nextChannel = 1;
  const parse = (text) => {
    try {
      return JSON.parse(text);
    } catch {
      return undefined;
    }
  };
  document.addEventListener('helmark-host-response', (event) => {
    const answer = parse(event.detail);
    const request = answer && pending.get(answer.id);
    if (!request) return;
    pending.delete(answer.id);
    if (answer.ok) request.resolve(answer.value ?? null);
    else request.reject(String(answer.error));
  });
  document.addEventListener('helmark-host-channel', (event) => {
    const delivery = parse(event.detail);
    const listener = delivery && channels.get(delivery.channel);
    if (listener) listener(delivery.message);
  });
  // Requests wait until the bridge world has said it listens; the two worlds'
  // scripts may start in either order.
  let bridgeReady = false;
  const queued = [];
  const send = (request) =>
    document.dispatchEvent(new CustomEvent('helmark-host-request', { detail: JSON.stringify(request) }));
  document.addEventListener('helmark-host-ready', () => {
    if (bridgeReady) return;
    bridgeReady = true;
    queued.splice(0).forEach(send);
  });
  const invoke = (command, args = {}) =>
    new Promise((resolve, reject) => {
      const id = nextRequest++;
      pending.set(id, { resolve, reject });
      if (bridgeReady) send({ id, command, args });
      else queued.push({ id, command, args });
    });
  const createChannel = (onMessage) => {
    const id = nextChannel++;
    channels.set(id, onMessage);
    return id;
  };
  Object.defineProperty(window, '__HELMARK_HOST__', { value: Object.freeze({ invoke, createChannel }) });
  document.dispatchEvent(new CustomEvent('helmark-host-hello'));
})();
