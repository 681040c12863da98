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
  windowLabels: Record<'launcher' | 'gameWindow' | 'exit', string>;
}
