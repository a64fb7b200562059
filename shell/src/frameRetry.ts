// A back office that failed to load is tried again on its own while the
// failure panel shows: the server or the network may come back while nobody
// looks at the window. The waits grow, so a server that stays down is asked
// rarely; a load that succeeds starts the series over. Only a failed load is
// retried: a document that loaded is never reloaded behind the agent's back.
import type { ShellStore } from './store';

export const FIRST_RETRY_MS = 5000;
export const LONGEST_RETRY_MS = 60000;

// The wait before retry number `attempt` (from 0).
export function retryDelay(attempt: number): number {
  return Math.min(LONGEST_RETRY_MS, FIRST_RETRY_MS * 2 ** Math.min(attempt, 16));
}

interface Timers {
  setTimeout(callback: () => void, ms: number): number;
  clearTimeout(id: number): void;
}

// Follows the store; returns the function that stops following.
export function retryFailedLoads(store: ShellStore, timers: Timers): () => void {
  let attempt = 0;
  let timer: number | null = null;
  const cancel = () => {
    if (timer !== null) timers.clearTimeout(timer);
    timer = null;
  };
  const follow = () => {
    const { frameFailure, loadingVisible } = store.getState();
    if (frameFailure === null) {
      // A refresh by hand, or the retry itself, is on its way.
      cancel();
      if (!loadingVisible) attempt = 0;
      return;
    }
    if (timer !== null) return;
    timer = timers.setTimeout(() => {
      timer = null;
      attempt += 1;
      store.reloadFrame();
    }, retryDelay(attempt));
  };
  const unsubscribe = store.subscribe(follow);
  follow();
  return () => {
    unsubscribe();
    cancel();
  };
}
