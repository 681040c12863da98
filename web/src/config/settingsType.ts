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
