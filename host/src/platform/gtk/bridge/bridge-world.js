// Runs in the host's own script world of the top frame, the only place that
// can reach the host's message handler. Forwards the shell page's requests
// and hands back the answers and channel messages as DOM events.
(() => {
  if (window !== window.top || location.origin !== __HELMARK_PRIVATE_ORIGIN__) return;
  const handler = window.webkit.messageHandlers.helmarkHost;
  const send = (type, body) => document.dispatchEvent(new CustomEvent(type, { detail: JSON.stringify(body) }));
  document.addEventListener('helmark-host-request', (event) => {
    let request;
    try {
      request = JSON.parse(event.detail);
    } catch {
      return;
    }
    if (!request || typeof request.id !== 'number') return;
    handler.postMessage(JSON.stringify({ command: request.command, args: request.args })).then(
      (answer) => send('helmark-host-response', { id: request.id, ...JSON.parse(answer) }),
      (error) => send('helmark-host-response', { id: request.id, ok: false, error: String(error) }),
    );
  });
  document.addEventListener('helmark-host-hello', () => document.dispatchEvent(new CustomEvent('helmark-host-ready')));
  document.dispatchEvent(new CustomEvent('helmark-host-ready'));
  window.__helmarkDeliver = (channel, message) => send('helmark-host-channel', { channel, message: JSON.parse(message) });
})();
