// Records shared by the shell's modules.

export type ShellTheme = 'light' | 'dark';

export type ServiceState = 'online' | 'offline' | 'busy';

// The agent's reception state as the back office last reported it.
export interface ServiceStatus {
  staffId: string;
  status: ServiceState;
  servicePaused: boolean;
  isActive: boolean;
  imConnected?: boolean;
  imConnecting?: boolean;
  imError?: string | null;
  connectionUpdatedAt?: string | null;
}

export type ServiceToggleResult =
  { ok: true; status: ServiceState; servicePaused: boolean } | { ok: false; error: string };

// Why a framed back-office document could not be loaded, as the host reports it.
export type FrameLoadFailure = 'resolve' | 'connect' | 'certificate' | 'server';

export type NotificationPermissionState = 'unsupported' | 'needs-permission' | 'enabled' | 'blocked';
