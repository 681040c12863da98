import '../../styles/global.css';
import { useState } from 'react';
import { clearSession } from '../../account/sessionStore';
import { Checkbox } from '../../components/ui/checkbox/Checkbox';
import { useFocusLoop } from '../../components/ui/focus-loop/useFocusLoop';
import { pressable, svgPressable } from '../../components/ui/pressable/pressable';
import { getCurrentWindow, listWindows } from '../../shell/windows';
import exitBanner from '../../assets/exit/banner.png';
import { CloseIcon } from './CloseIcon';
import './exit.css';

/**
 * Ends the program: every window goes, without asking again. This window goes last, so that its
 * page is still there to send the other requests.
 */
async function destroyEveryWindow() {
  const self = getCurrentWindow();
  const others = (await listWindows()).filter((window) => window.label !== self.label);
  await Promise.all(others.map((window) => window.destroy().catch(() => {})));
  await self.destroy();
}

/** Closes this exit window only; the game keeps running. */
function cancel() {
  Promise.resolve().then(() => getCurrentWindow().close()).catch(() => {});
}

/** The exit window's page: close the game (optionally signing out) or go back to it. */
export function ExitView() {
  const [signOut, setSignOut] = useState(false);
  useFocusLoop();

  const confirm = () => {
    if (signOut) clearSession();
    destroyEveryWindow().catch(() => {});
  };

  return (
    <div className="page">
      <img className="img_top" src={exitBanner} alt="" draggable={false} />
      <CloseIcon className="img_close" {...svgPressable('关闭', cancel)} />
      <div className="title">关闭游戏</div>
      <div className="checkbox">
        <Checkbox checked={signOut} onChange={setSignOut}>
          退出当前登录账号
        </Checkbox>
      </div>
      <div className="btns">
        <div className="btn btn_confirm" {...pressable('确认退出', confirm)}>
          确认退出
        </div>
        <div className="btn btn_cancel" {...pressable('取消', cancel)}>
          取消
        </div>
      </div>
    </div>
  );
}
