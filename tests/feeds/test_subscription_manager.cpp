// The subscription manager against the reference service: check passes over
// real feeds, the new-items step with a real download queue and library,
// subscribing and unsubscribing while a pass runs, addresses that cannot be
// fetched, oversize feeds, finished and cancelled feed-item downloads, and the
// subscription upgrade.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QRandomGenerator>
#include <QUrlQuery>

#include <map>
#include <memory>
#include <optional>
#include <ostream>

#include "ClientIdentity.h"
#include "DownloadFixture.h"
#include "FeedDatabase.h"
#include "LogCapture.h"
#include "NotificationCenter.h"
#include "PropertyList.h"
#include "ServiceProcess.h"
#include "StringExtensions.h"
#include "TestEnvironment.h"
#include "UserDefaults.h"
#include "VideoDatabase.h"
#include "ZDownloadDataSource.h"
#include "ZDownloadEnvironment.h"
#include "ZDownloadItem.h"
#include "ZFeedObject.h"
#include "ZFolderManager.h"
#include "ZSubscriptionManager.h"

inline void PrintTo(const QString &text, std::ostream *os) {
  *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &list, std::ostream *os) {
  *os << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}

namespace {

// A catalog folder: eight short clips sharing one movie and one thumbnail,
// the feeds "five" (clip-1 ... clip-5, newest first), "two" (clip-6, clip-7)
// and "one" (clip-8), and the old subscriptions of user "old-user". Extra
// videos and feeds (JSON texts) may be added.
QString makeCatalog(const QString &extraVideos = QString(), const QString &extraFeeds = QString()) {
  const QString dir = TestEnvironment::makeTempDir(QStringLiteral("catalog"));
  const QString demo = QStringLiteral(ZARO_SERVICE_DEMO_DIR);
  TestEnvironment::writeFile(dir + "/media/clip.mp4",
                             TestEnvironment::readFile(demo + "/media/ocean-sunrise.mp4"));
  TestEnvironment::writeFile(dir + "/images/thumb.jpg",
                             TestEnvironment::readFile(demo + "/images/ocean-sunrise.jpg"));
  QString videos;
  for (int i = 1; i <= 8; ++i)
    videos += QStringLiteral(
                  R"({ "permalink": "clip-%1", "title": "Clip %1", "file": "media/clip.mp4",
                       "icon": "thumb", "duration": 4 },)")
                  .arg(i);
  videos += extraVideos;
  if (videos.endsWith(QLatin1Char(','))) videos.chop(1);
  const QString catalog = QStringLiteral(R"({
  "service": { "authToken": "test+token/1" },
  "images": { "thumb": "images/thumb.jpg" },
  "videos": [ %1 ],
  "feeds": [
    { "id": "five", "title": "Five Clips", "permalink": "five-channel",
      "items": ["clip-1", "clip-2", "clip-3", "clip-4", "clip-5"] },
    { "id": "two", "title": "Two Clips", "permalink": "two-channel", "items": ["clip-6", "clip-7"] },
    { "id": "one", "title": "One Clip", "items": ["clip-8"] } %2
  ],
  "subscriptionUpgrades": [
    { "username": "old-user", "feeds": ["two", "http://127.0.0.2:1/old.xml"] }
  ]
})")
                              .arg(videos, extraFeeds);
  TestEnvironment::writeFile(dir + "/catalog.json", catalog.toUtf8());
  return dir;
}

const QString &standardCatalog() {
  static const QString dir = makeCatalog();
  return dir;
}

// One feed item as the library holds it.
struct StoredItem {
  int state = -99;
  int videoId = 0;
  bool operator==(const StoredItem &) const = default;
};
std::ostream &operator<<(std::ostream &os, const StoredItem &item) {
  return os << "{state " << item.state << ", video " << item.videoId << "}";
}

class SubscriptionTest : public DownloadFixture {
 protected:
  void SetUp() override {
    DownloadFixture::SetUp();
    fDefaults->setInteger(3, QStringLiteral("DownloadVideoCount"));
    // No allowed disk space unless a test grants it: queued downloads then
    // stop after their meta information and the queue stays as the pass left it.
    fFreeBytes = 0;
    fQueue = std::make_unique<ZDownloadDataSource>(fEnvironment);
  }

  void TearDown() override {
    fManager.reset();
    fQueue.reset();
    DownloadFixture::TearDown();
  }

  void startService(const QString &catalog = standardCatalog()) {
    DownloadFixture::startService({QStringLiteral("--catalog"), catalog});
  }

  ZSubscriptionManager &manager() {
    if (!fManager) {
      ZSubscriptionManager::Parts parts;
      parts.network = fNetwork.get();
      parts.defaults = fDefaults.get();
      parts.database = fDatabase.get();
      parts.downloads = fQueue.get();
      parts.upgradeRetryIntervalMs = fRetryIntervalMs;
      fManager = std::make_unique<ZSubscriptionManager>(parts);
    }
    return *fManager;
  }

  QString base() const { return fService->baseUrl(); }
  // The feed's address in the path form, so that a fault can hit one feed.
  QString feedUrl(const QString &id) const { return base() + "/rss/" + id + ".xml"; }

  // Subscribes in the library only, without a pass.
  void subscribe(const QStringList &urls) {
    for (const QString &url : urls) ASSERT_TRUE(fDatabase->addFeedWithName(url, url, 0));
  }

  bool waitForPassEnd(int timeoutMs = 30000) {
    return TestEnvironment::waitFor([this] { return !manager().isCheckingFeeds(); }, timeoutMs);
  }
  void runPass() {
    manager().timedFeedItemDownloading();
    ASSERT_TRUE(waitForPassEnd());
  }

  // The feed's items by permalink.
  std::map<QString, StoredItem> items(const QString &url) {
    std::map<QString, StoredItem> out;
    const auto rows = fDatabase->executeSQL(
        QStringLiteral("SELECT Permalink, State, VideoId FROM FeedItems WHERE FeedId IN "
                       "(SELECT id FROM Feeds WHERE Url = '%1');")
            .arg(sqlEscape(url)));
    for (const SqlRow &row : rows.value_or(SqlRows()))
      out[row.value("Permalink")] = {row.value("State").toInt(), row.value("VideoId").toInt()};
    return out;
  }
  // The Title of the feed's row; nothing when the feed is not subscribed.
  std::optional<QString> feedTitle(const QString &url) {
    const auto rows = fDatabase->executeSQL(
        QStringLiteral("SELECT Title FROM Feeds WHERE Url = '%1';").arg(sqlEscape(url)));
    if (!rows || rows->isEmpty()) return std::nullopt;
    return rows->first().value("Title");
  }

  // The queue's unfinished items: permalink -> the item.
  std::map<QString, ZDownloadDataSource::ItemRef> queued() const {
    std::map<QString, ZDownloadDataSource::ItemRef> out;
    for (const auto &item : fQueue->downloadItems())
      if (item->jobState() != JobStateCompleted) out[item->permalink()] = item;
    return out;
  }
  QStringList queuedPermalinks() const {
    QStringList out;
    for (const auto &[permalink, item] : queued()) out << permalink;
    return out;
  }

  int fRetryIntervalMs = 3600 * 1000;  // tests step the upgrade themselves
  std::unique_ptr<ZDownloadDataSource> fQueue;
  std::unique_ptr<ZSubscriptionManager> fManager;
};

const StoredItem kNew{FeedItemStateNew, 0};
const StoredItem kCancelled{FeedItemStateCancelled, 0};

// ---- The new-items step -----------------------------------------------------------

TEST_F(SubscriptionTest, DownloadVideoCountQueuesTheNewestItemsAndCancelsTheRest) {
  startService();
  struct Case {
    int count;
    QStringList queued;
  };
  const QList<Case> cases = {
      {3, {"clip-1", "clip-2", "clip-3"}},
      {0, {"clip-1", "clip-2", "clip-3", "clip-4", "clip-5"}},
      {1, {"clip-1"}},
      {9, {"clip-1", "clip-2", "clip-3", "clip-4", "clip-5"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.count);
    fDefaults->setInteger(c.count, QStringLiteral("DownloadVideoCount"));
    const QString url = feedUrl("five");
    subscribe({url});
    runPass();

    EXPECT_EQ(feedTitle(url), QString("Five Clips"));
    EXPECT_EQ(queuedPermalinks(), c.queued);
    std::map<QString, StoredItem> expected;
    for (int i = 1; i <= 5; ++i) expected[QStringLiteral("clip-%1").arg(i)] = kCancelled;
    for (const QString &permalink : c.queued) expected[permalink] = kNew;
    EXPECT_EQ(items(url), expected);

    // Each queued item is a feed-item download of the feed's channel, carrying
    // the feed item it was made for.
    const auto stored =
        fDatabase->executeSQL(QStringLiteral("SELECT id, Permalink FROM FeedItems;"))
            .value_or(SqlRows());
    for (const auto &[permalink, item] : queued()) {
      EXPECT_EQ(item->type(), DownloadTypeFeedItem);
      EXPECT_EQ(item->channelPermalink(), "five-channel");
      const ZFeedItemRef feedItem = item->representedObject().value<ZFeedItemRef>();
      ASSERT_TRUE(feedItem) << permalink.toStdString();
      EXPECT_EQ(feedItem->videoPermalink(), permalink);
      bool found = false;
      for (const SqlRow &row : stored)
        found = found ||
                (row.value("id").toInt() == feedItem->id() && row.value("Permalink") == permalink);
      EXPECT_TRUE(found) << permalink.toStdString();
    }

    // Unsubscribing clears the library; cancelling clears the queue for the
    // next case (a cancelled feed-item download marks nothing: its item is gone).
    manager().removeFeedWithUrl(url);
    for (const auto &item : fQueue->downloadItems()) item->cancelDownload();
    ASSERT_EQ(fQueue->count(), 0);
  }

  // The fetch: the stored address, the token after an ampersand, the user agent.
  const QList<QJsonObject> fetches = requests("/rss/five.xml");
  ASSERT_EQ(fetches.size(), cases.size());
  // (The service records the path decoded.)
  EXPECT_EQ(fetches[0].value("path").toString(), "/rss/five.xml&ZARO_GUIDE_AUTH=test+token/1");
  EXPECT_TRUE(fetches[0]["headers"]["User-Agent"].toString().startsWith("zaro-"));
}

TEST_F(SubscriptionTest, AnItemWhoseVideoIsInTheLibraryIsMarkedDownloadedNotQueued) {
  startService();
  VideoDatabase::AddVideoParams video;
  video.title = QStringLiteral("Clip 2");
  video.path = fRoot + "/library/clip-2.mp4";
  video.permaLink = QStringLiteral("clip-2");
  const int videoId = fDatabase->addVideo(video);
  ASSERT_GT(videoId, 0);

  const QString url = feedUrl("five");
  subscribe({url});
  runPass();

  // clip-2 counts among the three newest.
  EXPECT_EQ(queuedPermalinks(), QStringList({"clip-1", "clip-3"}));
  EXPECT_EQ(items(url),
            (std::map<QString, StoredItem>{{"clip-1", kNew},
                                           {"clip-2", {FeedItemStateDownloaded, videoId}},
                                           {"clip-3", kNew},
                                           {"clip-4", kCancelled},
                                           {"clip-5", kCancelled}}));
}

TEST_F(SubscriptionTest, AnItemAlreadyQueuedStaysNewUntilAPassFindsItNoLongerQueued) {
  startService();
  ASSERT_TRUE(fQueue->downloadVideo(QStringLiteral("CLIP-1"), DownloadTypeDirect));
  const QString url = feedUrl("five");
  subscribe({url});

  runPass();
  EXPECT_EQ(items(url)["clip-1"], kNew);
  EXPECT_EQ(queuedPermalinks(), QStringList({"CLIP-1", "clip-2", "clip-3"}));
  EXPECT_EQ(queued()["CLIP-1"]->type(), DownloadTypeDirect);

  runPass();  // still queued: still new, nothing added
  EXPECT_EQ(items(url)["clip-1"], kNew);
  EXPECT_EQ(fQueue->count(), 3);

  // Once the direct download is gone, the next pass queues the item itself.
  queued()["CLIP-1"]->cancelDownload();
  runPass();
  EXPECT_EQ(items(url)["clip-1"], kNew);
  EXPECT_EQ(queuedPermalinks(), QStringList({"clip-1", "clip-2", "clip-3"}));
  EXPECT_EQ(queued()["clip-1"]->type(), DownloadTypeFeedItem);
}

// ---- Subscribing and unsubscribing -------------------------------------------------

TEST_F(SubscriptionTest, SubscribingWhileAPassRunsAppendsTheFeedToIt) {
  startService();
  const QString five = feedUrl("five"), two = feedUrl("two");
  subscribe({five});
  addFault(R"({"kind": "rate", "value": 2000, "path": "/rss/five.xml"})");
  manager().timedFeedItemDownloading();
  ASSERT_TRUE(
      TestEnvironment::waitFor([&] { return manager().feedDownloadingUrlString() == five; }));

  manager().addFeedWithName(two, two, 0);
  EXPECT_EQ(manager().feedList(), QStringList({five, two}));
  EXPECT_EQ(manager().feedDownloadingUrlString(), five);  // one fetch at a time
  ASSERT_TRUE(waitForPassEnd());

  EXPECT_EQ(feedTitle(five), QString("Five Clips"));
  EXPECT_EQ(feedTitle(two), QString("Two Clips"));
  EXPECT_EQ(requests("/rss/").size(), 2);
  EXPECT_EQ(queuedPermalinks(), QStringList({"clip-1", "clip-2", "clip-3", "clip-6", "clip-7"}));
  EXPECT_EQ(manager().feedIndex(), -1);
}

TEST_F(SubscriptionTest, SubscribingWithoutAPassFetchesThatFeedAloneThenHandlesAllNewItems) {
  startService();
  // A feed stored earlier whose new item has not been handled yet.
  const QString one = feedUrl("one");
  subscribe({one});
  ZZaroRSSFeedObject stored;
  stored.setTitle(QStringLiteral("One Clip"));
  auto item = std::make_shared<ZFeedItemObject>();
  item->setTitle(QStringLiteral("Clip 8"));
  item->setVideoPermalink(QStringLiteral("clip-8"));
  stored.addFeedItem(item);
  ASSERT_GT(saveFeed(*fDatabase, stored, one), 0);

  const QString five = feedUrl("five");
  manager().addFeedWithName(five, five, 0);
  EXPECT_EQ(manager().feedList(), QStringList({five}));
  ASSERT_TRUE(waitForPassEnd());

  EXPECT_EQ(requests("/rss/").size(), 1);
  EXPECT_EQ(feedTitle(five), QString("Five Clips"));
  EXPECT_EQ(queuedPermalinks(), QStringList({"clip-1", "clip-2", "clip-3", "clip-8"}));

  // Subscribing again adds no row but fetches the feed again.
  manager().addFeedWithName(five, five, 0);
  ASSERT_TRUE(waitForPassEnd());
  EXPECT_EQ(requests("/rss/five.xml").size(), 2);
  EXPECT_EQ(fDatabase->getListOfFeedUrls(), QStringList({five, one}));
}

TEST_F(SubscriptionTest, UnsubscribingDuringAPassNeitherSkipsNorResurrectsAFeed) {
  startService();
  const QString five = feedUrl("five"), one = feedUrl("one"), two = feedUrl("two");
  subscribe({five, one, two});
  addFault(R"({"kind": "rate", "value": 200, "path": "/rss/one.xml"})");
  manager().timedFeedItemDownloading();
  ASSERT_TRUE(
      TestEnvironment::waitFor([&] { return manager().feedDownloadingUrlString() == one; }));
  // The subscriptions once more: every address stands twice in the pass.
  manager().timedFeedItemDownloading();
  ASSERT_EQ(manager().feedList(), QStringList({five, one, two, five, one, two}));
  ASSERT_EQ(manager().feedIndex(), 2);

  // One already fetched: the index follows it back, nothing is skipped.
  manager().removeFeedWithUrl(five);
  EXPECT_EQ(manager().feedList(), QStringList({one, two, one, two}));
  EXPECT_EQ(manager().feedIndex(), 1);
  EXPECT_EQ(manager().feedDownloadingUrlString(), one);
  // The one being fetched: its fetch is cancelled and the pass goes on.
  manager().removeFeedWithUrl(one);
  EXPECT_EQ(manager().feedList(), QStringList({two, two}));
  EXPECT_EQ(manager().feedDownloadingUrlString(), two);
  ASSERT_TRUE(waitForPassEnd());

  EXPECT_EQ(fDatabase->getListOfFeedUrls(), QStringList({two}));
  EXPECT_EQ(feedTitle(two), QString("Two Clips"));
  EXPECT_TRUE(items(five).empty());
  EXPECT_TRUE(items(one).empty());
  EXPECT_EQ(requests("/rss/five.xml").size(), 1);
  EXPECT_EQ(requests("/rss/one.xml").size(), 1);
  EXPECT_EQ(requests("/rss/two.xml").size(), 2);
  EXPECT_EQ(queuedPermalinks(), QStringList({"clip-6", "clip-7"}));
}

TEST_F(SubscriptionTest, AFeedUnsubscribedInTheLibraryWhileOnItsWayIsNotStoredAgain) {
  startService();
  const QString five = feedUrl("five");
  subscribe({five});
  addFault(R"({"kind": "rate", "value": 200, "path": "/rss/five.xml"})");
  manager().timedFeedItemDownloading();
  ASSERT_EQ(manager().feedDownloadingUrlString(), five);
  fDatabase->removeFeedWithUrl(five);  // not through the manager
  ASSERT_TRUE(waitForPassEnd());
  EXPECT_EQ(requests("/rss/five.xml").size(), 1);
  EXPECT_TRUE(fDatabase->getListOfFeedUrls().isEmpty());
  EXPECT_TRUE(items(five).empty());
  EXPECT_EQ(fQueue->count(), 0);
}

// ---- The authorisation token ---------------------------------------------------------

// Only the service's hosts (web, image, cache: scheme, host and port) hear the
// token; every other feed is fetched from its address as stored.
TEST(FeedRequestUrl, TheTokenGoesToTheServiceHostsOnly) {
  qputenv("ZARO_SERVICE_URL", "http://127.0.0.1:5000");
  qputenv("ZARO_CACHE_SERVICE_URL", "http://cache.example:81");
  const QString token = QStringLiteral("s3cret");
  struct Case {
    const char *name;
    QString address;
    QString token;
    QString expected;  // empty: the address unchanged
  };
  const QList<Case> cases = {
      {"service host, no query", "http://127.0.0.1:5000/rss/a.xml", token,
       "http://127.0.0.1:5000/rss/a.xml&ZARO_GUIDE_AUTH=s3cret"},
      {"service host with a query", "http://127.0.0.1:5000/service/rss.xml?feedId=a", token,
       "http://127.0.0.1:5000/service/rss.xml?feedId=a&ZARO_GUIDE_AUTH=s3cret"},
      {"host letter case", "http://127.0.0.1:5000/x.xml?a=1", "a b+c/",
       "http://127.0.0.1:5000/x.xml?a=1&ZARO_GUIDE_AUTH=a%20b%2Bc%2F"},
      {"cache host", "http://CACHE.example:81/feed.xml", token,
       "http://cache.example:81/feed.xml&ZARO_GUIDE_AUTH=s3cret"},
      {"service host, empty token", "http://127.0.0.1:5000/rss/a.xml", "",
       "http://127.0.0.1:5000/rss/a.xml&ZARO_GUIDE_AUTH="},
      {"service host, no token", "http://127.0.0.1:5000/rss/a.xml", QString(),
       "http://127.0.0.1:5000/rss/a.xml&ZARO_GUIDE_AUTH=(null)"},
      {"other port", "http://127.0.0.1:5001/rss/a.xml", token, {}},
      {"other scheme", "https://127.0.0.1:5000/rss/a.xml?x=1", token, {}},
      {"port look-alike", "http://127.0.0.1:5000.evil/rss.xml", token, {}},
      {"host look-alike", "http://127.0.0.1.evil.example:5000/rss.xml", token, {}},
      {"user-info trick", "http://127.0.0.1:5000@evil.example/feed.xml", token, {}},
      {"service named in the query", "http://evil.example/f.xml?next=http://127.0.0.1:5000/", token,
       {}},
      // Appended, the token would stand in the port.
      {"service host without a path", "http://127.0.0.1:5000", token, {}},
      {"other host, empty token", "http://evil.example/feed.xml?x=1", "", {}},
      {"empty address", "", token, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const QUrl url = ZSubscriptionManager::feedRequestUrl(c.address, c.token);
    if (!c.expected.isEmpty()) {
      EXPECT_EQ(url, QUrl(c.expected)) << url.toString().toStdString();
      continue;
    }
    EXPECT_EQ(url, QUrl(c.address)) << url.toString().toStdString();
    for (const QUrl::FormattingOptions form : {QUrl::FormattingOptions(QUrl::FullyEncoded),
                                               QUrl::FormattingOptions(QUrl::PrettyDecoded)}) {
      EXPECT_FALSE(url.toString(form).contains("ZARO_GUIDE_AUTH")) << url.toString().toStdString();
      EXPECT_FALSE(url.toString(form).contains(token)) << url.toString().toStdString();
    }
  }
  qunsetenv("ZARO_CACHE_SERVICE_URL");
  qunsetenv("ZARO_SERVICE_URL");
}

// A page anywhere can subscribe the user to a feed on its own host: that
// feed is fetched and stored like any other, but without the token, while
// the service's feed still carries it. The settings stay as they were.
TEST_F(SubscriptionTest, AFeedOnAnotherHostIsFetchedWithoutTheToken) {
  startService();
  fCanned = std::make_unique<CannedServer>([](const CannedRequest &) {
    return CannedServer::response(
        200, R"(<rss version="2.0" xmlns:zaro="http://zaro.example/rss/1.0"><channel>
               <title>Elsewhere</title>
               <item><title>Clip 8</title><zaro:permalinkId>clip-8</zaro:permalinkId></item>
               </channel></rss>)");
  });
  const QString ours = feedUrl("two");
  const QString theirs = fCanned->base() + "/elsewhere/feed.xml?x=1";
  // (The queue's requests make the client GUID if there is none yet.)
  Utilities::getMyPeerID(*fDefaults);
  fDefaults->synchronize();
  const QByteArray settingsBefore = TestEnvironment::readFile(fRoot + "/settings.ini");
  ASSERT_FALSE(settingsBefore.isEmpty());

  QLoggingCategory::setFilterRules(QStringLiteral("zaro.feeds.info=true"));
  LogCapture log;
  manager().addFeedWithName(theirs, theirs, 0);
  manager().addFeedWithName(ours, ours, 0);
  ASSERT_TRUE(waitForPassEnd());
  runPass();  // both once more
  QLoggingCategory::setFilterRules(QString());

  // The service's feed: the token after an ampersand, as always.
  const QList<QJsonObject> ourFetches = requests("/rss/two.xml");
  ASSERT_EQ(ourFetches.size(), 2);
  for (const QJsonObject &fetch : ourFetches)
    EXPECT_EQ(fetch.value("path").toString(), "/rss/two.xml&ZARO_GUIDE_AUTH=test+token/1");

  // The other host: the stored address exactly, and nothing of the token in
  // the request line or any header.
  const QList<CannedRequest> theirFetches = fCanned->requests();
  ASSERT_EQ(theirFetches.size(), 2);
  for (const CannedRequest &fetch : theirFetches) {
    EXPECT_EQ(fetch.method, "GET");
    EXPECT_EQ(fetch.target, "/elsewhere/feed.xml?x=1");
    QByteArray everything = fetch.target;
    for (auto it = fetch.headers.begin(); it != fetch.headers.end(); ++it)
      everything += '\n' + it.key() + ": " + it.value();
    for (const QByteArray &secret :
         {QByteArray("zaro_guide_auth"), QByteArray("token")})
      EXPECT_FALSE(everything.toLower().contains(secret)) << everything.toStdString();
  }

  // Both feeds stored with their items, under the addresses as subscribed.
  EXPECT_EQ(feedTitle(ours), QString("Two Clips"));
  EXPECT_EQ(feedTitle(theirs), QString("Elsewhere"));
  EXPECT_EQ(items(ours), (std::map<QString, StoredItem>{{"clip-6", kNew}, {"clip-7", kNew}}));
  EXPECT_EQ(items(theirs), (std::map<QString, StoredItem>{{"clip-8", kNew}}));
  QStringList subscribed = fDatabase->getListOfFeedUrls();
  subscribed.sort();
  QStringList expected{ours, theirs};
  expected.sort();
  EXPECT_EQ(subscribed, expected);
  EXPECT_EQ(queuedPermalinks(), QStringList({"clip-6", "clip-7", "clip-8"}));

  // The token and the rest of the settings are as they were.
  EXPECT_EQ(fDefaults->stringForKey("ZaroClientAuthorization"), kToken);
  fDefaults->synchronize();
  EXPECT_EQ(TestEnvironment::readFile(fRoot + "/settings.ini"), settingsBefore);

  // Said once for the run, without the query; nothing for the service's feed.
  QStringList said;
  for (const LogCapture::Line &line : log.lines("zaro.feeds"))
    if (line.type == QtInfoMsg) said.append(line.message);
  ASSERT_EQ(said.size(), 1) << said.join('\n').toStdString();
  EXPECT_TRUE(said[0].contains(fCanned->base() + "/elsewhere/feed.xml")) << said[0].toStdString();
  EXPECT_FALSE(said[0].contains("x=1")) << said[0].toStdString();
}

// ---- Fetches that fail ----------------------------------------------------------------

TEST_F(SubscriptionTest, AddressesThatCannotBeFetchedAreSkippedAndThePassGoesOn) {
  startService();
  const QString first = feedUrl("five");
  const QString last = "http://localhost:" + QString::number(fService->port()) + "/rss/two.xml";
  // In the library's order (by address), the good feeds come first and last.
  const QStringList bad = {
      base() + "/rss/one.xml",                // answers 500
      base() + "/service/getUpdate.xml?v=1",  // not a feed
      base() + "/rss/missing.xml",            // 404
      "http://127.0.0.2:1/unreachable.xml",   // nobody listens
      "http://[::1/feed.xml",                 // not a URL
      "http://bad host/feed.xml",             // not a URL
  };
  const QStringList notWeb = {"file:///etc/hostname", "not a url"};
  subscribe(QStringList{first, last} + bad + notWeb);
  const QStringList order = fDatabase->getListOfFeedUrls();
  ASSERT_EQ(order.indexOf(first), 1);                // after "file:..."
  ASSERT_EQ(order.indexOf(last), order.size() - 2);  // before "not a url"
  addFault(R"({"kind": "status", "value": 500, "path": "/rss/one.xml"})");

  runPass();

  EXPECT_EQ(feedTitle(first), QString("Five Clips"));
  EXPECT_EQ(feedTitle(last), QString("Two Clips"));
  for (const QString &url : bad + notWeb) {
    EXPECT_EQ(feedTitle(url), url) << "stored " << url.toStdString();
    EXPECT_TRUE(items(url).empty()) << url.toStdString();
  }
  EXPECT_EQ(queuedPermalinks(), QStringList({"clip-1", "clip-2", "clip-3", "clip-6", "clip-7"}));
  EXPECT_EQ(requests("/rss/one.xml").size(), 1);
  EXPECT_EQ(requests("/service/getUpdate.xml").size(), 1);
}

TEST_F(SubscriptionTest, AFeedLargerThanTheBoundIsSkippedForThePass) {
  // One item whose description makes the document pass 32 MiB; letters at
  // random, so that the compressed answer stays well below the bound and
  // only the bytes as they arrive can tell.
  QByteArray description(33 * 1024 * 1024, Qt::Uninitialized);
  QRandomGenerator random(7);
  for (char &c : description) c = char('a' + random.bounded(26));
  const QString catalog = makeCatalog(
      QStringLiteral(R"({ "permalink": "huge", "title": "Huge", "file": "media/clip.mp4",
                          "icon": "thumb", "description": "%1" })")
          .arg(QString::fromLatin1(description)),
      QStringLiteral(R"(, { "id": "huge", "title": "Huge", "items": ["huge", "clip-8"] })"));
  description = QByteArray();
  startService(catalog);

  const QString huge = feedUrl("huge"), one = feedUrl("one");
  subscribe({huge, one});
  fDefaults->setInteger(0, QStringLiteral("DownloadVideoCount"));
  runPass();
  EXPECT_EQ(feedTitle(huge), huge);
  EXPECT_TRUE(items(huge).empty());
  EXPECT_EQ(feedTitle(one), QString("One Clip"));
  EXPECT_EQ(queuedPermalinks(), QStringList({"clip-8"}));

  // Skipped for that pass only: the next one asks again. (The service logs a
  // request once it has made its answer, which on a slow machine may be
  // after the client gave up waiting.)
  runPass();
  EXPECT_TRUE(
      TestEnvironment::waitFor([&] { return requests("/rss/huge.xml").size() == 2; }, 30000));
  EXPECT_EQ(feedTitle(huge), huge);
}

TEST_F(SubscriptionTest, AFeedWithoutATitleIsStoredUnderItsAddress) {
  fCanned = std::make_unique<CannedServer>([](const CannedRequest &) {
    return CannedServer::response(
        200, R"(<rss version="2.0" xmlns:zaro="http://zaro.example/rss/1.0"><channel>
               <item><title>Untitled clip</title><zaro:permalinkId>p1</zaro:permalinkId></item>
               </channel></rss>)");
  });
  const QString url = fCanned->base() + "/untitled.xml";
  qputenv("ZARO_SERVICE_URL", "http://127.0.0.2:1");  // meta information goes nowhere
  manager().addFeedWithName(url, url, 0);
  ASSERT_TRUE(waitForPassEnd());
  EXPECT_EQ(feedTitle(url), url);
  EXPECT_EQ(items(url), (std::map<QString, StoredItem>{{"p1", kNew}}));
  EXPECT_EQ(queuedPermalinks(), QStringList({"p1"}));
}

// ---- Feed-item downloads ------------------------------------------------------------

TEST_F(SubscriptionTest, FinishedAndCancelledFeedItemDownloadsMarkTheirItems) {
  startService();
  fFreeBytes = quint64(1) << 50;
  fDefaults->setInteger(2, QStringLiteral("DownloadVideoCount"));
  // The application adds a finished download to the library and gives the
  // item its video id before "VideoDownloadFinished".
  int addedVideoId = -1;
  NotificationCenter::defaultCenter().addObserver(
      this, DownloadNotification::FinishedAddToDatabase, [&](const Notification &n) {
        ZDownloadItem *download = n.object.value<ZDownloadItem *>();
        VideoDatabase::AddVideoParams video;
        video.title = download->title();
        video.path = download->downloadedPath();
        video.permaLink = download->permalink();
        addedVideoId = fDatabase->addVideo(video);
        download->setVideoId(addedVideoId);
      });

  const QString url = feedUrl("five");
  subscribe({url});
  runPass();
  ASSERT_EQ(queuedPermalinks(), QStringList({"clip-1", "clip-2"}));
  // The second waits for the first (one download at a time); the user
  // cancels it.
  queued()["clip-2"]->cancelDownload();
  EXPECT_EQ(items(url)["clip-2"], kCancelled);

  ASSERT_TRUE(
      TestEnvironment::waitFor([&] { return items(url)["clip-1"].state != kNew.state; }, 30000));
  NotificationCenter::defaultCenter().removeObserver(this);
  ASSERT_GT(addedVideoId, 0);
  EXPECT_EQ(items(url),
            (std::map<QString, StoredItem>{{"clip-1", {FeedItemStateDownloaded, addedVideoId}},
                                           {"clip-2", kCancelled},
                                           {"clip-3", kCancelled},
                                           {"clip-4", kCancelled},
                                           {"clip-5", kCancelled}}));
}

// A feed-item download restored from its job row after a restart still
// knows its feed item: cancelling it marks the item cancelled, and the next
// pass does not queue it again.
TEST_F(SubscriptionTest, ARestoredFeedItemDownloadCancelledMarksItsItem) {
  startService();
  fDefaults->setInteger(2, QStringLiteral("DownloadVideoCount"));
  const QString url = feedUrl("five");
  subscribe({url});
  runPass();
  ASSERT_EQ(queuedPermalinks(), QStringList({"clip-1", "clip-2"}));

  // The application stops and starts again: a new queue over the same library.
  fManager.reset();
  fQueue.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  fQueue = std::make_unique<ZDownloadDataSource>(fEnvironment);
  fQueue->readSavedJobs();
  ASSERT_EQ(queuedPermalinks(), QStringList({"clip-1", "clip-2"}));
  EXPECT_EQ(queued()["clip-1"]->type(), DownloadTypeFeedItem);
  manager();  // the subscriptions are there again, as at every start

  queued()["clip-1"]->cancelDownload();
  EXPECT_EQ(items(url)["clip-1"], kCancelled);
  EXPECT_EQ(items(url)["clip-2"], kNew);
  runPass();
  EXPECT_EQ(queuedPermalinks(), QStringList({"clip-2"}));
}

// ---- The subscription upgrade -------------------------------------------------------

void setMigration(UserDefaults &defaults, const QString &guid, const QString &userName) {
  defaults.setString(guid, QStringLiteral("MigrationVersion2Guid"));
  defaults.setString(userName, QStringLiteral("MigrationVersion2UserName"));
}

TEST_F(SubscriptionTest, TheUpgradeSubscribesToTheOldSubscriptionsOnce) {
  startService();
  fRetryIntervalMs = 50;
  setMigration(*fDefaults, QStringLiteral("old-guid+/="), QStringLiteral("old-user"));
  manager().addServerCommandToRetrieveVersion2Subscriptions();
  const SqlRows commands =
      fDatabase->getServerCommandsOfType(ServerCommandRetrieveVersion2Subscriptions);
  ASSERT_EQ(commands.size(), 1);
  EXPECT_EQ(PropertyList::readStrings(commands[0].value("XMLParams")),
            (QHash<QString, QString>{{"MigrationVersion2Guid", "old-guid+/="},
                                     {"MigrationVersion2UserName", "old-user"}}));
  EXPECT_EQ(manager().upgradeCommandId(), commands[0].value("id").toInt());
  EXPECT_TRUE(manager().upgradeTimerRunning());

  // The timer makes the attempt.
  ASSERT_TRUE(TestEnvironment::waitFor([&] { return !manager().upgradeTimerRunning(); }));
  EXPECT_TRUE(
      fDatabase->getServerCommandsOfType(ServerCommandRetrieveVersion2Subscriptions).isEmpty());
  EXPECT_EQ(manager().upgradeCommandId(), -1);
  const QString two = base() + "/service/rss.xml?feedId=two";
  EXPECT_EQ(fDatabase->getListOfFeedUrls(), QStringList({two, "http://127.0.0.2:1/old.xml"}));

  const QList<QJsonObject> upgrades = requests("/service/upgradeSubscriptions.xml");
  ASSERT_EQ(upgrades.size(), 1);
  const QUrlQuery query(upgrades[0].value("query").toString());
  EXPECT_EQ(query.queryItemValue("username", QUrl::FullyDecoded), "old-user");
  EXPECT_EQ(query.queryItemValue("oldClientGUID", QUrl::FullyDecoded), "old-guid+/=");
  EXPECT_EQ(query.queryItemValue("ZARO_GUIDE_AUTH", QUrl::FullyDecoded), kToken);
  EXPECT_FALSE(query.queryItemValue("version").isEmpty());
  EXPECT_TRUE(upgrades[0]["clientGuid"]["decoded"].toBool());

  // The subscriptions are fetched like any other.
  ASSERT_TRUE(waitForPassEnd());
  EXPECT_EQ(feedTitle(two), QString("Two Clips"));
  EXPECT_EQ(queuedPermalinks(), QStringList({"clip-6", "clip-7"}));
}

TEST_F(SubscriptionTest, NoUpgradeIsRecordedWithoutBothOldValues) {
  for (const auto &[guid, userName] : {std::pair<QString, QString>{"guid", ""}, {"", "user"}}) {
    setMigration(*fDefaults, guid, userName);
    manager().addServerCommandToRetrieveVersion2Subscriptions();
    EXPECT_TRUE(
        fDatabase->getServerCommandsOfType(ServerCommandRetrieveVersion2Subscriptions).isEmpty());
    EXPECT_FALSE(manager().upgradeTimerRunning());
  }
}

TEST_F(SubscriptionTest, AFailedUpgradeAttemptIsRetriedUntilOneCompletes) {
  startService();
  setMigration(*fDefaults, QStringLiteral("old-guid"), QStringLiteral("old-user"));
  fDefaults->removeObject(QStringLiteral("ZaroClientAuthorization"));
  manager().addServerCommandToRetrieveVersion2Subscriptions();
  const int commandId = manager().upgradeCommandId();
  ASSERT_GT(commandId, 0);
  const QString path = QStringLiteral("/service/upgradeSubscriptions.xml");

  // Without the token nothing is asked yet.
  manager().upgradeSubscriptionsFromVersion2();
  EXPECT_FALSE(manager().isUpgradingSubscriptions());
  fDefaults->setString(kToken, QStringLiteral("ZaroClientAuthorization"));

  // A broken transfer, an error status, nobody listening: the command stays
  // and the timer goes on.
  const QList<std::string> faults = {
      R"({"kind": "close-after", "value": 0, "path": "/service/upgradeSubscriptions.xml"})",
      R"({"kind": "status", "value": 503, "path": "/service/upgradeSubscriptions.xml"})",
  };
  for (const std::string &fault : faults) {
    SCOPED_TRACE(fault);
    addFault(fault);
    manager().upgradeSubscriptionsFromVersion2();
    EXPECT_TRUE(manager().isUpgradingSubscriptions());
    manager().upgradeSubscriptionsFromVersion2();  // one attempt at a time
    ASSERT_TRUE(TestEnvironment::waitFor([&] { return !manager().isUpgradingSubscriptions(); }));
    EXPECT_EQ(manager().upgradeCommandId(), -1);
    EXPECT_TRUE(manager().upgradeTimerRunning());
    EXPECT_EQ(fDatabase->getServerCommandsOfType(ServerCommandRetrieveVersion2Subscriptions).size(),
              1);
    EXPECT_TRUE(fDatabase->getListOfFeedUrls().isEmpty());
  }
  EXPECT_EQ(requests(path).size(), 2);
  qputenv("ZARO_SERVICE_URL", "http://127.0.0.2:1");
  manager().upgradeSubscriptionsFromVersion2();
  ASSERT_TRUE(TestEnvironment::waitFor([&] { return !manager().isUpgradingSubscriptions(); }));
  EXPECT_TRUE(manager().upgradeTimerRunning());
  EXPECT_EQ(fDatabase->getServerCommandsOfType(ServerCommandRetrieveVersion2Subscriptions).size(),
            1);

  // The next attempt that gets an answer ends it.
  qputenv("ZARO_SERVICE_URL", QByteArray::fromStdString(fService->base()));
  manager().upgradeSubscriptionsFromVersion2();
  EXPECT_EQ(manager().upgradeCommandId(), commandId);
  ASSERT_TRUE(TestEnvironment::waitFor([&] { return !manager().upgradeTimerRunning(); }));
  EXPECT_TRUE(
      fDatabase->getServerCommandsOfType(ServerCommandRetrieveVersion2Subscriptions).isEmpty());
  EXPECT_EQ(fDatabase->getListOfFeedUrls().size(), 2);
  EXPECT_EQ(requests(path).size(), 3);
}

TEST_F(SubscriptionTest, AnUpgradeAnswerEndsTheUpgradeWhateverItHolds) {
  struct Case {
    const char *name;
    QByteArray body;
    QStringList subscribed;
  };
  const QList<Case> cases = {
      {"another root",
       R"(<Error><Subscriptions><Subscription rssUrl="http%3A%2F%2F127%2E0%2E0%2E2%3A1%2Fa%2Exml"/></Subscriptions></Error>)",
       {}},
      {"empty", "", {}},
      {"not XML", "Service unavailable", {}},
      {"no subscriptions", "<Response/>", {}},
      {"one of three usable",
       R"(<Response><Subscriptions>
            <Subscription rssUrl="http%3A%2F%2F127%2E0%2E0%2E2%3A1%2Fa%2Exml"/>
            <Subscription/><Subscription rssUrl=""/>
          </Subscriptions></Response>)",
       {"http://127.0.0.2:1/a.xml"}},
      // Addresses are read in the answer's declared encoding.
      {"UTF-8",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Response><Subscriptions>"
       "<Subscription rssUrl=\"http://127.0.0.2:1/\xc3\x89t\xc3\xa9-\xe6\x97\xa5.xml\"/>"
       "</Subscriptions></Response>",
       {QString::fromUtf8("http://127.0.0.2:1/\xc3\x89t\xc3\xa9-\xe6\x97\xa5.xml")}},
      {"ISO-8859-1",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Response><Subscriptions>"
       "<Subscription rssUrl=\"http://127.0.0.2:1/caf\xe9.xml\"/></Subscriptions></Response>",
       {QString::fromUtf8("http://127.0.0.2:1/caf\xc3\xa9.xml")}},
  };
  QByteArray body;
  fCanned = std::make_unique<CannedServer>(
      [&body](const CannedRequest &) { return CannedServer::response(200, body); });
  qputenv("ZARO_SERVICE_URL", fCanned->base().toUtf8());
  setMigration(*fDefaults, QStringLiteral("old-guid"), QStringLiteral("old-user"));

  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    body = c.body;
    manager().addServerCommandToRetrieveVersion2Subscriptions();
    manager().upgradeSubscriptionsFromVersion2();
    ASSERT_TRUE(TestEnvironment::waitFor([&] { return !manager().upgradeTimerRunning(); }));
    EXPECT_TRUE(
        fDatabase->getServerCommandsOfType(ServerCommandRetrieveVersion2Subscriptions).isEmpty());
    EXPECT_EQ(fDatabase->getListOfFeedUrls(), c.subscribed);
    ASSERT_TRUE(waitForPassEnd());
    for (const QString &url : c.subscribed) manager().removeFeedWithUrl(url);
  }
  EXPECT_EQ(fCanned->requestsTo("/service/upgradeSubscriptions.xml").size(), cases.size());
}

}  // namespace
