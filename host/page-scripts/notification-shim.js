// Replaces the page's Notification with one backed by the host's
// notification service.
(() => {
  const host = window.__HELMARK_HOST__;
  if (window !== window.top || !host) return;
  let permission = 'default';

  class Notification extends EventTarget {
    constructor(title, options) {
      super();
      const record = options !== null && typeof options === 'object' ? { ...options } : {};
      record.title = title;
      Object.freeze(record);
      this.title = record.title;
      this.body = record.body;
      // Fire and forget: the page never learns the outcome.
      host.invoke('notification|showNativeNotification', { options: record });
    }
    static get permission() {
      return permission;
    }
    static set permission(_value) {
      throw new Error('Readonly property');
    }
    static async requestPermission() {
      const answer = await host.invoke('notification|requestNotificationPermission');
      permission = answer === 'prompt' || answer === 'prompt-with-rationale' ? 'default' : answer;
      return answer;
    }
  }
  Object.defineProperty(window, 'Notification', { value: Notification, writable: true, configurable: true });

  // Settle the permission when the page loads by asking the service.
  const settle = () =>
    host.invoke('notification|queryNotificationPermission').then(
      (answer) => {
        if (permission !== 'default') return;
        if (answer === true) permission = 'granted';
        else if (answer === false) permission = 'denied';
      },
      () => {},
    );
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', settle, { once: true });
  else settle();
})();
