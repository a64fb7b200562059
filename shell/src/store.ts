// The shell's state, held in one place for the life of the page. Components
// read it through `useShellState`; everything that changes it goes through the
// named operations below, so each transition is written down exactly once.
import { useEffect, useState } from 'preact/hooks';
import { isSameAddress } from './addressRules';
import type {
  FrameLoadFailure,
  NotificationPermissionState,
  ServiceStatus,
  ServiceToggleResult,
  ShellTheme,
} from './types';

export interface ShellState {
  readonly baseUrl: string;
  readonly frameUrl: string;
  readonly frameKey: number;
  readonly loadingVisible: boolean;
  // Why the current frame element's document could not be loaded, if it failed.
  readonly frameFailure: FrameLoadFailure | null;
  // The title of the back office's document, as the host reports it; null until then.
  readonly frameTitle: string | null;
  readonly isOnline: boolean;
  // The host cannot write the profile: sign-ins will not outlive the window.
  readonly profileUnwritable: boolean;
  readonly shellTheme: ShellTheme;
  readonly serviceStatus: ServiceStatus | null;
  readonly statusMenuOpen: boolean;
  readonly togglePending: boolean;
  readonly toggleError: string | null;
  readonly notificationPermission: NotificationPermissionState;
}

export interface ShellStartValues {
  baseUrl: string;
  isOnline: boolean;
  shellTheme: ShellTheme;
  desktopHost: boolean;
}

export function initialShellState(start: ShellStartValues): ShellState {
  return {
    baseUrl: start.baseUrl,
    frameUrl: start.baseUrl,
    frameKey: 0,
    loadingVisible: true,
    frameFailure: null,
    frameTitle: null,
    isOnline: start.isOnline,
    profileUnwritable: false,
    shellTheme: start.shellTheme,
    serviceStatus: null,
    statusMenuOpen: false,
    togglePending: false,
    toggleError: null,
    notificationPermission: start.desktopHost ? 'needs-permission' : 'unsupported',
  };
}

export type ShellStore = ReturnType<typeof createShellStore>;

export function createShellStore(start: ShellStartValues) {
  let state = initialShellState(start);
  const listeners = new Set<() => void>();
  // The frame element is not rendered state: it is registered by the frame
  // component so that requests can be posted into the back office.
  let frameElement: HTMLIFrameElement | null = null;
  // Replaced frame elements not yet removed: their documents still run.
  const retiringFrames = new Set<HTMLIFrameElement>();

  function update(changes: Partial<ShellState>): void {
    state = { ...state, ...changes };
    for (const listener of [...listeners]) listener();
  }

  // A new frame element at `frameUrl` under the loading panel. The reloaded back
  // office reports its status anew; until then none is held.
  function freshFrame(frameUrl: string): void {
    update({
      loadingVisible: true,
      frameFailure: null,
      frameTitle: null,
      serviceStatus: null,
      statusMenuOpen: false,
      frameUrl,
      frameKey: state.frameKey + 1,
    });
  }

  return {
    getState: (): ShellState => state,
    subscribe(listener: () => void): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },

    attachFrame(element: HTMLIFrameElement | null): void {
      if (frameElement !== null && frameElement !== element) retiringFrames.add(frameElement);
      frameElement = element;
    },
    detachFrame(element: HTMLIFrameElement | null): void {
      if (element !== null) retiringFrames.delete(element);
      if (frameElement === element) frameElement = null;
    },
    // Whether a message comes from the document of a replaced frame, or from a
    // frame inside it: that document speaks no more for the back office.
    sentByRetiringFrame(source: MessageEventSource | null): boolean {
      if (retiringFrames.size === 0 || source === null || !('parent' in source)) return false;
      const retiring = new Set([...retiringFrames].map((element) => element.contentWindow));
      for (let scope: Window = source; ; scope = scope.parent) {
        if (retiring.has(scope)) return true;
        if (scope.parent === scope) return false;
      }
    },
    frameWindow(): Window | null {
      return frameElement?.contentWindow ?? null;
    },

    // The frame element raised its load event. A server's error answer loads
    // as a page, after the host has reported it: that failure stays.
    frameLoaded(): void {
      if (state.loadingVisible && state.frameFailure !== 'server')
        update({ loadingVisible: false, frameFailure: null });
    },
    // The host reports that a framed document failed to load. Only the
    // document that the panel waits for counts.
    frameLoadFailed(url: string, reason: FrameLoadFailure): void {
      if (state.loadingVisible && isSameAddress(url, state.frameUrl)) update({ frameFailure: reason });
    },
    // The host reports the back office's document title; an empty one counts as none.
    frameTitleReported(title: string): void {
      const frameTitle = title === '' ? null : title;
      if (frameTitle !== state.frameTitle) update({ frameTitle });
    },
    // Refresh: a new frame element at the address the shell last gave it.
    reloadFrame(): void {
      freshFrame(state.frameUrl);
    },
    // A notification click: the same as a reload, at a new address.
    showFrameTarget(target: string): void {
      freshFrame(target);
    },
    // The engine and the host both report the network, each in its own time,
    // so the same state often arrives twice: only a change counts. Losing the
    // network closes the popover; a repeated offline report must not close
    // one the agent has opened since.
    setOnline(isOnline: boolean): void {
      if (isOnline === state.isOnline) return;
      update(isOnline ? { isOnline } : { isOnline, statusMenuOpen: false });
    },
    reportProfileUnwritable(): void {
      if (!state.profileUnwritable) update({ profileUnwritable: true });
    },
    reportProfileWritable(): void {
      if (state.profileUnwritable) update({ profileUnwritable: false });
    },
    setTheme(shellTheme: ShellTheme): void {
      update({ shellTheme });
    },

    toggleStatusMenu(): void {
      update({ statusMenuOpen: !state.statusMenuOpen });
    },
    // A pause or resume request has been sent to the back office.
    serviceToggleSent(): void {
      update({ togglePending: true, toggleError: null, statusMenuOpen: false });
    },
    serviceToggleFailed(message: string): void {
      update({ toggleError: message });
    },
    receiveServiceStatus(serviceStatus: ServiceStatus): void {
      update({ serviceStatus, toggleError: null, togglePending: false });
    },
    // Of a successful result only `status` and `servicePaused` are taken over.
    receiveToggleResult(result: ServiceToggleResult): void {
      if (!result.ok) {
        update({ togglePending: false, toggleError: result.error });
        return;
      }
      const held = state.serviceStatus;
      update({
        togglePending: false,
        toggleError: null,
        serviceStatus: held === null ? null : { ...held, status: result.status, servicePaused: result.servicePaused },
      });
    },

    setNotificationPermission(notificationPermission: NotificationPermissionState): void {
      update({ notificationPermission });
    },
  };
}

export function useShellState(store: ShellStore): ShellState {
  const [state, setState] = useState(store.getState);
  useEffect(() => {
    setState(store.getState());
    return store.subscribe(() => setState(store.getState()));
  }, [store]);
  return state;
}
