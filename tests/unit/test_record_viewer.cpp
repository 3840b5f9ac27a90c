// The record viewer's rules without a window: what it reads, what it refuses, what it shows,
// and where its dialogs start.
#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>

#include "base/text.h"
#include "files/viewer_text.h"
#include "test_support.h"
#include "tools/record_viewer.h"

namespace numora::test {
namespace {

TEST(RecordViewer, OpenGivesTheTextAndHoldsTheRecordUntilClosed) {
    TempBase base;
    base.write(u("job/2003-5-12-第1次.xl"),
               gbk("第1题    3×5=15    √\r\n第2题    7+8=14    ×\r\n"));
    const QString path = base.file(u("job/2003-5-12-第1次.xl"));
    // recordFolder is the base path with "/job" appended.
    EXPECT_EQ(RecordViewer::recordFolder(base.path()), base.path() + u("/job"));

    RecordViewer viewer;
    EXPECT_FALSE(viewer.isOpen());
    // The GBK bytes come back as text with each CRLF turned into "\n". The viewer then holds the
    // path until close() clears it.
    EXPECT_EQ(viewer.open(path), u("第1题    3×5=15    √\n第2题    7+8=14    ×\n"));
    EXPECT_TRUE(viewer.isOpen());
    EXPECT_EQ(viewer.path(), path);
    viewer.close();
    EXPECT_FALSE(viewer.isOpen());
    EXPECT_TRUE(viewer.path().isEmpty());
}

TEST(RecordViewer, RefusesWhatItCannotShowAndStaysClosed) {
    TempBase base;
    const QString atLimit = base.file(u("job/limit.xl"));
    const QString overLimit = base.file(u("job/over.xl"));
    base.write(u("job/limit.xl"), "");
    base.write(u("job/over.xl"), "");
    // Sparse files: the size is what counts, not what is on the disk.
    ASSERT_TRUE(QFile::resize(atLimit, kViewerMaxBytes));
    ASSERT_TRUE(QFile::resize(overLimit, kViewerMaxBytes + 1));
    const QString fifo = makeFifo(base, u("job/pipe.xl"));
    ASSERT_FALSE(fifo.isEmpty());

    RecordViewer viewer;
    // A file of exactly kViewerMaxBytes opens; one byte more is refused.
    EXPECT_EQ(viewer.open(atLimit), QString()) << "zeros end the text at once";
    EXPECT_TRUE(viewer.isOpen());
    const std::pair<QString, QString> refused[] = {
        {overLimit, u("Text exceeds memo capacity")},
        {fifo, u("Cannot open file ") + fifo},
        {base.file(u("job/none.xl")), u("Cannot open file ") + base.file(u("job/none.xl"))},
    };
    for (const auto& [path, error] : refused) {
        SCOPED_TRACE(path.toStdString());
        // Opening atLimit first shows that a failed open also leaves the earlier record closed.
        viewer.open(atLimit);
        // The init-capture copies path because a lambda cannot capture a structured binding before
        // C++20. errorOf should give the message produced by the failing open.
        EXPECT_EQ(errorOf([&, p = path] { viewer.open(p); }), error);
        EXPECT_FALSE(viewer.isOpen());
    }
}

// Sets an environment variable for as long as it lives.
class EnvironmentValue {
  public:
    // Keeps the old value and whether the variable was set at all, so an unset variable is unset
    // again rather than restored as empty.
    EnvironmentValue(const char* name, const QByteArray& value)
        : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name)) {
        qputenv(name, value);
    }
    ~EnvironmentValue() {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

  private:
    // A raw pointer, so the name must outlive the object; here it is always a string literal.
    const char* m_name;
    QByteArray m_old;
    bool m_had;
};

TEST(RecordViewer, ExportStartsInTheAccountsDocumentsOrHomeFolder) {
    TempBase home;
    // HOME points at a fresh temporary folder, so the documents location is computed under it.
    const EnvironmentValue setHome("HOME", QFile::encodeName(home.path()));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_TRUE(documents.startsWith(home.path())) << documents.toStdString();

    // Before the documents folder exists, exportFolder falls back to home; after mkdir it returns
    // documents.
    EXPECT_EQ(RecordViewer::exportFolder(), home.path()) << "no documents folder yet";
    // Skipping home's length plus one separator turns documents into a path relative to home.
    home.mkdir(documents.mid(home.path().size() + 1));
    EXPECT_EQ(RecordViewer::exportFolder(), documents);
}

}  // namespace
}  // namespace numora::test
