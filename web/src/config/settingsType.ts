// The shape of the build-time settings file (settings/*.json) as the front end reads it. The web
// build loads and checks the file (tools/settings.ts) and puts it into the script.
export interface HxqdSettings {
  productName: string;
  hosts: Record<'web' | 'picture' | 'ad' | 'account' | 'portal' | 'activity' | 'app', string>;
  pageLogo: string;
  serviceChatUrl: string;
  fetchDomain: string;
  providers: Record<'QQ' | 'WX', string>;
  clientId: string;
  appId: string;
}

/** What names the program in every build (settings/identity.json; CMake reads the same file). */
export interface HxqdIdentity {
  appId: string;
}

/** One kind of window as settings/windows.json declares it (CMake reads the same file). */
export interface WindowKind {
  label: string;
  /** The product name already written in where the declaration asks for it. */
  title: string;
  width: number;
  height: number;
  theme?: 'dark' | 'light';
  center?: boolean;
  resizable?: boolean;
  transparent?: boolean;
  decorations?: boolean;
  shadow?: boolean;
  alwaysOnTop?: boolean;
  /** A second launch brings the window forward (the shell's rule; the pages only read it). */
  focusedOnSecondLaunch?: boolean;
}

export type WindowKinds = Record<'launcher' | 'gameWindow' | 'exit', WindowKind>;
