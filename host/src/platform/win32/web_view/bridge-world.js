// The host's side of the shell page's command bridge in the web view: the
// shell page's requests (DOM events from the bridge client) go over the web
// view's message channel with an id, and the answers and channel messages
// come back as DOM events. Only in the shell page itself; the host checks
// every message's sender as well.
(() => {
  if (window !== window.top || location.origin !== __HELMARK_PRIVATE_ORIGIN__ || !window.chrome?.webview) return;
  const webview = window.chrome.webview;
  const send = (type, body) => document.dispatchEvent(new CustomEvent(type, { detail: JSON.stringify(body) }));
  document.addEventListener('helmark-host-request', (event) => {
    let request;
    try {
      request = JSON.parse(event.detail);
    } catch {
      return;
    }
    if (!request || typeof request.id !== 'number') return;
    webview.postMessage(JSON.stringify({ id: request.id, command: request.command, args: request.args }));
  });
  webview.addEventListener('message', (event) => {
    let envelope;
    try {
      envelope = JSON.parse(event.data);
    } catch {
      return;
    }
    if (typeof envelope?.id === 'number') send('helmark-host-response', { id: envelope.id, ...envelope.answer });
    else if (typeof envelope?.channel === 'number')
      send('helmark-host-channel', { channel: envelope.channel, message: envelope.message });
  });
  document.addEventListener('helmark-host-hello', () => document.dispatchEvent(new CustomEvent('helmark-host-ready')));
  document.dispatchEvent(new CustomEvent('helmark-host-ready'));
})();
