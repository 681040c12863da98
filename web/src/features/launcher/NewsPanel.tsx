import ChevronRight from 'lucide-react/icons/chevron-right';
import type { NewsItem } from '../../platform/contentServices';
import newsCaption from '../../assets/launcher/news-caption.png';
import { pressable } from '../../components/ui/pressable/pressable';
import { formatNewsDate } from './newsDate';

export interface NewsPanelProps {
  news: NewsItem[];
  /** Opens the game's news page (the same page for "更多" and every entry). */
  onOpenNews: () => void;
}

/** What a news entry is called to assistive technology: its tag, title and date, as shown. */
function newsItemName(item: NewsItem): string {
  return `${item.top ? '置顶' : '公告'} ${item.title} ${formatNewsDate(item.onlineTime)}`;
}

/** The news box: caption with "更多", then the list that scrolls inside the box. */
export function NewsPanel({ news, onOpenNews }: NewsPanelProps) {
  return (
    <div className="news">
      <div className="title">
        <img className="news_caption" src={newsCaption} alt="新闻中心" draggable={false} />
        <div className="more" {...pressable('更多', onOpenNews, 'link')}>
          更多
          <ChevronRight size={24} strokeWidth={2} aria-hidden="true" />
        </div>
      </div>
      <div className="news_list">
        {news.map((item) => (
          <div className="news_item" key={item.id} {...pressable(newsItemName(item), onOpenNews, 'link')}>
            <span className="news_tag">{item.top ? '置顶' : '公告'}</span>
            <span className="news_title">{item.title}</span>
            <span className="news_date">{formatNewsDate(item.onlineTime)}</span>
          </div>
        ))}
      </div>
    </div>
  );
}
