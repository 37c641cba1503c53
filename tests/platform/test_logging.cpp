// The logging categories: one per subsystem, warnings shown and debug and
// info quiet unless the rules (QT_LOGGING_RULES, or the same rules set here)
// turn them on.
#include "Logging.h"

#include <gtest/gtest.h>

#include <QUrl>

TEST(Logging, CategoriesShowWarningsAndKeepDebugAndInfoQuietUntilTurnedOn) {
  const struct {
    const QLoggingCategory &category;
    const char *name;
  } cases[] = {{zaroCore(), "zaro.core"},        {zaroLibrary(), "zaro.library"},
               {zaroService(), "zaro.service"},  {zaroDownloads(), "zaro.downloads"},
               {zaroFeeds(), "zaro.feeds"},      {zaroSkin(), "zaro.skin"},
               {zaroPlayback(), "zaro.playback"}, {zaroDesktop(), "zaro.desktop"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(c.category.categoryName(), c.name);
    EXPECT_TRUE(c.category.isCriticalEnabled());
    EXPECT_TRUE(c.category.isWarningEnabled());
    EXPECT_FALSE(c.category.isInfoEnabled());
    EXPECT_FALSE(c.category.isDebugEnabled());
  }
  QLoggingCategory::setFilterRules(
      QStringLiteral("zaro.library.debug=true\nzaro.feeds.warning=false"));
  EXPECT_TRUE(zaroLibrary().isDebugEnabled());
  EXPECT_FALSE(zaroFeeds().isWarningEnabled());
  EXPECT_FALSE(zaroCore().isDebugEnabled());
  QLoggingCategory::setFilterRules(QString());
  EXPECT_FALSE(zaroLibrary().isDebugEnabled());
  EXPECT_TRUE(zaroFeeds().isWarningEnabled());
}

TEST(Logging, AddressesAreWrittenWithoutTheirQueryOrUser) {
  EXPECT_EQ(Logging::address(QUrl("http://user:secret@host:81/rss/a.xml?ZARO_GUIDE_AUTH=t0k#x")),
            "http://host:81/rss/a.xml");
}
