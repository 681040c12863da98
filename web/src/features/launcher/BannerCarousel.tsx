import { useEffect, useState } from 'react';
import type { BannerItem } from '../../platform/contentServices';
import { usePageVisible } from '../../shell/usePageVisible';

export const AUTOPLAY_DELAY_MS = 3000;
export const SLIDE_MS = 500;

/** The banner on show, and the one sliding out to the left while the last move plays. */
interface Stage {
  active: number;
  leaving?: number;
}

/**
 * The banner carousel: plays by itself, pauses under the pointer, wraps round from the last
 * banner to the first, shows dots along its bottom edge, has no arrows and cannot be dragged.
 *
 * Written here rather than taken from a carousel library: the whole shipped script has a size
 * budget, and this needs only sliding pictures. Each slide is placed on its own: the banner on
 * show at 0, the one it replaced sliding out to the left, every other one waiting just off the
 * right edge. A move slides the next banner in from the right whichever it is, so the wrap from
 * the last banner to the first looks like any other move and needs no copy of a picture; once a
 * move has played, the banner that left goes back to wait on the right, without motion.
 *
 * While the page cannot be seen (its window minimised or hidden) the carousel does nothing at all:
 * no timer runs and a move under way ends at once, so the banner on show stays. When the page is
 * seen again the next move comes 3000 ms later, as after any other move.
 */
export function BannerCarousel({ banners }: { banners: BannerItem[] }) {
  const count = banners.length;
  const [stage, setStage] = useState<Stage>({ active: 0 });
  const [paused, setPaused] = useState(false);
  const visible = usePageVisible();
  const { active, leaving } = stage;

  // A new list starts again at its first banner.
  useEffect(() => setStage({ active: 0 }), [banners]);

  const moveTo = (next: number) => {
    if (next !== active) setStage({ active: next, leaving: active });
  };

  // Autoplay: the next banner 3000 ms after the last move (the wrap included) or after the page
  // was seen again, unless the pointer is over it.
  useEffect(() => {
    if (count < 2 || paused || !visible) return;
    const timer = setTimeout(() => setStage({ active: (active + 1) % count, leaving: active }), AUTOPLAY_DELAY_MS);
    return () => clearTimeout(timer);
  }, [count, paused, visible, active]);

  // The banner that left goes back to wait on the right once its slide has played; on a page
  // nobody sees, at once.
  useEffect(() => {
    if (leaving === undefined) return;
    if (!visible) {
      setStage({ active });
      return;
    }
    const timer = setTimeout(() => setStage({ active }), SLIDE_MS);
    return () => clearTimeout(timer);
  }, [active, leaving, visible]);

  return (
    <div className="banner" onMouseEnter={() => setPaused(true)} onMouseLeave={() => setPaused(false)}>
      <div className="banner_viewport">
        {banners.map((banner, index) => {
          const offset = index === active ? 0 : index === leaving ? -100 : 100;
          // Nothing moves on a page nobody sees, not even the end of a move.
          const sliding = visible && (index === active || index === leaving);
          return (
            <div
              className="banner_slide"
              key={banner.id}
              style={{ transform: `translateX(${offset}%)`, transition: sliding ? `transform ${SLIDE_MS}ms ease` : 'none' }}
            >
              <img src={banner.url} alt="" draggable={false} />
            </div>
          );
        })}
      </div>
      <div className="banner_dots">
        {banners.map((banner, index) => (
          <button
            key={banner.id}
            type="button"
            aria-label={`第${index + 1}张`}
            className={index === active ? 'banner_dot banner_dot_active' : 'banner_dot'}
            onClick={() => moveTo(index)}
          />
        ))}
      </div>
    </div>
  );
}
