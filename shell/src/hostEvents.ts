// Host events: occurrences that the host reports on its own (a framed
// document that failed to load, the network coming and going). The page
// names the event and a channel; each occurrence arrives as {event, payload}.
import type { HostBridge } from './hostClient';

export const FRAME_LOAD_FAILED_EVENT = 'helmark://frame-load-failed';
// The network as the host sees it: {online}. Sent at once and on every change.
export const NETWORK_EVENT = 'helmark://network';
// The profile directory cannot be written: nothing of the back office's sign-in is kept.
export const PROFILE_UNWRITABLE_EVENT = 'helmark://profile-unwritable';
// The back office's document title: {title}. Sent at first and on every change.
export const FRAME_TITLE_EVENT = 'helmark://frame-title';

// Listens until the returned teardown runs. A refusal goes to the console;
// the shell then works as it would without the event.
export function listenHostEvent(host: HostBridge, event: string, onPayload: (payload: unknown) => void): () => void {
  const handler = host.createChannel((message) => {
    if (typeof message === 'object' && message !== null && (message as { event?: unknown }).event === event) {
      onPayload((message as { payload?: unknown }).payload);
    }
  });
  let listening = false;
  let ended = false;
  const unlisten = () => void host.invoke('event|unlisten', { event, eventId: handler }).catch(() => {});
  host.invoke('event|listen', { event, handler }).then(
    () => {
      listening = true;
      if (ended) unlisten();
    },
    (error: unknown) => console.error(`Failed to listen to host event ${event}:`, error),
  );
  return () => {
    if (ended) return;
    ended = true;
    if (listening) unlisten();
  };
}
