// Whether the window is maximised, as the host answers it. The page cannot see
// the window itself, but every change of the window's state resizes the page,
// so the host is asked at the start and after resizes, one question at a time.
import type { WindowHandle } from './hostClient';

export const WINDOW_STATE_ERROR = 'Failed to read whether the window is maximized:';

// Reports each boolean answer; returns the teardown. A host that cannot answer
// is logged once and not asked again: it will not learn to while the page lives.
export function followWindowMaximized(
  scope: Window,
  windowHandle: WindowHandle,
  report: (maximized: boolean) => void,
): () => void {
  let asking = false;
  let askAgain = false;
  let ended = false;
  const end = () => {
    ended = true;
    scope.removeEventListener('resize', ask);
  };
  function ask(): void {
    if (ended) return;
    if (asking) {
      askAgain = true;
      return;
    }
    asking = true;
    windowHandle.run('isMaximized').then(
      (answer) => {
        asking = false;
        if (ended) return;
        if (typeof answer === 'boolean') report(answer);
        if (askAgain) {
          askAgain = false;
          ask();
        }
      },
      (error: unknown) => {
        asking = false;
        if (ended) return;
        console.error(WINDOW_STATE_ERROR, error);
        end();
      },
    );
  }
  scope.addEventListener('resize', ask);
  ask();
  return end;
}
