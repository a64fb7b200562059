// A stand-in for the desktop host's command bridge, for tests. It records every
// command, answers from per-command handlers (default: resolve with nothing)
// and lets a test push messages into the channels the page created.
import { vi } from 'vitest';
// @ts-expect-error plain ES module without type declarations
import { loadPageScript } from '../../scripts/pageScripts.mjs';
import type { HostBridge } from '../src/hostClient';

export interface HostCall {
  command: string;
  args: Record<string, unknown> | undefined;
}

export type CommandHandler = (args: Record<string, unknown> | undefined) => unknown | Promise<unknown>;

export interface FakeHost extends HostBridge {
  readonly calls: HostCall[];
  readonly channels: Map<number, (message: unknown) => void>;
  answer(command: string, handler: CommandHandler): void;
  refuse(command: string, error: unknown): void;
  commands(): string[];
  send(channelId: number, message: unknown): void;
}

export function createFakeHost(): FakeHost {
  const handlers = new Map<string, CommandHandler>();
  const calls: HostCall[] = [];
  const channels = new Map<number, (message: unknown) => void>();
  let nextChannel = 1;
  return {
    calls,
    channels,
    invoke(command, args) {
      calls.push({ command, args });
      const handler = handlers.get(command);
      if (handler === undefined) return Promise.resolve(undefined);
      try {
        return Promise.resolve(handler(args));
      } catch (error) {
        return Promise.reject(error);
      }
    },
    createChannel(onMessage) {
      const id = nextChannel++;
      channels.set(id, onMessage);
      return id;
    },
    answer(command, handler) {
      handlers.set(command, handler);
    },
    refuse(command, error) {
      handlers.set(command, () => Promise.reject(error));
    },
    commands() {
      return calls.map((call) => call.command);
    },
    send(channelId, message) {
      const listener = channels.get(channelId);
      if (listener === undefined) throw new Error(`no channel ${channelId}`);
      listener(message);
    },
  };
}

// The host's own notification shim, run over `host` as the host injects it into
// the page, settled to `permission` the way it settles at page load: by the
// notification service's answer to its query. That answer belongs to the page's
// load, not to the test, so it is given here and not recorded; everything the
// shim sends afterwards goes to `host`. The shim replaces the window's
// Notification, which the test's unstubbing of globals puts back.
const NOTIFICATION_SHIM: string = loadPageScript('host/page-scripts/notification-shim.js');
const SERVICE_ANSWER: Record<NotificationPermission, boolean | null> = { granted: true, denied: false, default: null };

export async function loadNotificationShim(host: HostBridge, permission: NotificationPermission = 'default') {
  let loaded: Promise<unknown> | undefined;
  const bridge: HostBridge = {
    invoke(command, args) {
      if (loaded !== undefined || command !== 'notification|queryNotificationPermission') {
        return host.invoke(command, args);
      }
      loaded = Promise.resolve(SERVICE_ANSWER[permission]);
      return loaded;
    },
    createChannel: (onMessage) => host.createChannel(onMessage),
  };
  const pageHost = window.__HELMARK_HOST__;
  vi.stubGlobal('Notification', undefined);
  window.__HELMARK_HOST__ = bridge;
  try {
    new Function(NOTIFICATION_SHIM)();
  } finally {
    window.__HELMARK_HOST__ = pageHost;
  }
  // The shim took the answer first, so it has settled when this resumes.
  await loaded;
}
