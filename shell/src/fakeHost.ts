// A stand-in for the desktop host's command bridge, for tests. It records every
// command, answers from per-command handlers (default: resolve with nothing)
// and lets a test push messages into the channels the page created.
import type { HostBridge } from './hostClient';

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

// A stand-in for the host's notification shim: the page's Notification object
// backed by the fake host's notification commands, as the host's shim is.
export function createNotificationShim(host: HostBridge, initialPermission: NotificationPermission = 'default') {
  let permission: NotificationPermission = initialPermission;
  return class FakeNotification {
    static get permission(): NotificationPermission {
      return permission;
    }
    static async requestPermission(): Promise<NotificationPermission> {
      const answer = (await host.invoke('notification|requestNotificationPermission')) as string;
      permission = (
        answer === 'prompt' || answer === 'prompt-with-rationale' ? 'default' : answer
      ) as NotificationPermission;
      return answer as NotificationPermission;
    }
    constructor(title: string, options: Record<string, unknown> = {}) {
      void host.invoke('notification|showNativeNotification', { options: Object.freeze({ ...options, title }) });
    }
  };
}
