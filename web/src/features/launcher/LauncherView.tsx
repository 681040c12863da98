import '../../styles/global.css';
import { useEffect, useState } from 'react';
import { useForm } from 'react-hook-form';
import { useLoginController, type LoginForm } from '../../account/loginController';
import { dragRegion } from '../../components/ui/drag-region/dragRegion';
import { getLaunchParams, gameConfig } from '../../platform/launchParams';
import { fetchBanners, fetchNews, type BannerItem, type NewsItem } from '../../platform/contentServices';
import { runLandedReport } from '../../platform/landedReport';
import { bannerListOf, newsListOf } from '../../platform/replyShapes';
import { getCurrentWindow, openExternalUrl } from '../../shell/windows';
import { ErrorBoundary } from '../../components/ui/error-boundary/ErrorBoundary';
import { useFocusLoop } from '../../components/ui/focus-loop/useFocusLoop';
import { pressable } from '../../components/ui/pressable/pressable';
import { launchParamText } from '../launchParamText';
import frame from '../../assets/launcher/frame.png';
import minimizeButton from '../../assets/launcher/minimize.png';
import closeButton from '../../assets/launcher/close.png';
import gameHomeButton from '../../assets/launcher/link-home.png';
import vipButton from '../../assets/launcher/link-vip.png';
import giftButton from '../../assets/launcher/link-gift.png';
import serviceButton from '../../assets/launcher/link-service.png';
import footerStrip from '../../assets/launcher/footer.png';
import { BannerCarousel } from './BannerCarousel';
import { NewsPanel } from './NewsPanel';
import { SignInPanel } from './SignInPanel';
import { GAME_GIFT_URL, GAME_HOME_URL, GAME_VIP_URL, SERVICE_CHAT_URL, gameDetailUrl } from './launcherLinks';
import './launcher.css';

/** Opens a platform page in the system browser without waiting; a failure shows nothing. */
function openLink(url: string) {
  openExternalUrl(url).catch(() => {});
}

function closeLauncher() {
  Promise.resolve().then(() => getCurrentWindow().close()).catch(() => {});
}

function minimizeLauncher() {
  Promise.resolve().then(() => getCurrentWindow().minimize()).catch(() => {});
}

/** The launcher window's page: framed background, links, banners, news and the sign-in panel. */
export function LauncherView() {
  const [gameid] = useState(() => launchParamText(getLaunchParams().gameid));
  const [banners, setBanners] = useState<BannerItem[]>([]);
  const [news, setNews] = useState<NewsItem[]>([]);
  const form = useForm<LoginForm>({
    defaultValues: { username: '', password: '', remember: false, policy: true },
  });

  // The start order: the controller's start comes first, so that with a stored session its
  // sign-in report goes out before the landing report, the banners and the news. A component's
  // effects run in the order they are declared: the controller's (inside this hook) before the
  // view's own below. Keep them in this order.
  const controller = useLoginController(form, closeLauncher);
  useFocusLoop();

  useEffect(() => {
    let live = true;
    const cancelLandedReport = runLandedReport();
    fetchBanners(gameid).then(
      (list) => live && setBanners(bannerListOf(list)),
      () => {},
    );
    fetchNews(gameid).then(
      (page) => live && setNews(newsListOf(page)),
      () => {},
    );
    return () => {
      live = false;
      cancelLandedReport();
    };
  }, [gameid]);

  const openNews = () => openLink(gameDetailUrl(gameid));

  return (
    <div className={controller.waiting ? 'container waiting' : 'container'}>
      <img className="bg" src={frame} alt="" draggable={false} {...dragRegion()} />
      <img className="logo" src={gameConfig.page_logo} alt="" draggable={false} {...dragRegion()} />
      <div className="tool">
        <img className="min" src={minimizeButton} alt="最小化" draggable={false} {...pressable('最小化', minimizeLauncher)} />
        <img className="max" src={closeButton} alt="关闭" draggable={false} {...pressable('关闭', closeLauncher)} />
      </div>
      <div className="content">
        <div className="group_btn">
          <div className="group">
            <img src={gameHomeButton} alt="游戏官网" draggable={false} {...pressable('游戏官网', () => openLink(GAME_HOME_URL), 'link')} />
            <img src={vipButton} alt="VIP中心" draggable={false} {...pressable('VIP中心', () => openLink(GAME_VIP_URL), 'link')} />
          </div>
          <div className="group">
            <img src={giftButton} alt="福利礼包" draggable={false} {...pressable('福利礼包', () => openLink(GAME_GIFT_URL), 'link')} />
            <img src={serviceButton} alt="客服中心" draggable={false} {...pressable('客服中心', () => openLink(SERVICE_CHAT_URL), 'link')} />
          </div>
        </div>
        <div className="body">
          {/* Each part fails on its own: a broken carousel or news list leaves the sign-in usable. */}
          <div className="left">
            <ErrorBoundary fallback={<div className="banner" />}>
              <BannerCarousel banners={banners} />
            </ErrorBoundary>
            <ErrorBoundary fallback={<div className="news" />}>
              <NewsPanel news={news} onOpenNews={openNews} />
            </ErrorBoundary>
          </div>
          <ErrorBoundary fallback={<div className="right" />}>
            <SignInPanel form={form} controller={controller} />
          </ErrorBoundary>
        </div>
        <img className="footer" src={footerStrip} alt="" draggable={false} />
      </div>
    </div>
  );
}
