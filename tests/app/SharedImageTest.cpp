/*
 * Checks the shared image cache reached through the application. GetSharedImage hands out
 * SharedImageRef handles that share one record per name and variant, whatever the letter case.
 * Each copy, assignment, move and release of a handle adjusts the record's use count. When the
 * last use goes, the store's released flag is set. PurgeReleasedSharedImages then drops the unused
 * entry and takes its picture out of the application's image set. Before any test asks for an
 * image, the fixture enters the test resources folder, mounts a pak and gives the application a
 * display.
 */
#include "framework/app/QuibAppBase.h"
#include "framework/app/SharedImageStore.h"
#include "framework/graphics/DDImage.h"
#include "tests/support/ScopedPak.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestDisplays.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace Quib {
namespace {

using namespace Testing;

class SharedImageTest : public ::testing::Test {
protected:
    SharedImageTest() : cwd(std::string(QUIB_TEST_DATA) + "/resources")
    {
        MakeTestDisplay(app, kDisplayLayouts[0]);
    }

    // Reads the use count through the record. A handle with no record gives -1, which can never
    // equal a real count.
    int32_t Uses(const SharedImageRef& ref) { return ref.record ? ref.record->useCount.load() : -1; }

    // Members are built in declaration order, so the working directory is changed and the pak
    // mounted before the application exists. They are destroyed in the reverse order.
    ScopedWorkingDirectory cwd;
    ScopedPak pak;
    QuibAppBase app;
};

TEST_F(SharedImageTest, OneEntryPerNameAndVariantWhateverTheCase)
{
    bool created = false;
    SharedImageRef a = app.GetSharedImage("images/cels.png", "v", &created);
    EXPECT_TRUE(created);
    ASSERT_NE(a.GetRecordImage(), nullptr);
    EXPECT_EQ(a.GetRecordImage()->width, 4);
    SharedImageRef b = app.GetSharedImage("IMAGES/Cels.PNG", "V", &created);
    EXPECT_FALSE(created);
    EXPECT_EQ(b.GetRecordImage(), a.GetRecordImage());
    EXPECT_EQ(Uses(a), 2);
    // An empty variant is a different key from "v", so the same file makes a second entry: two
    // entries in all.
    SharedImageRef other = app.GetSharedImage("images/cels.png", "", &created);
    EXPECT_TRUE(created);
    EXPECT_NE(other.GetRecordImage(), a.GetRecordImage());
    EXPECT_EQ(app.SharedImages().Size(), 2u);

    // A "!" name is an empty picture; a missing file an entry without one.
    SharedImageRef blank = app.GetSharedImage("!anything", "", &created);
    ASSERT_NE(blank.GetRecordImage(), nullptr);
    EXPECT_EQ(blank.GetRecordImage()->width, 0);
    // The created flag may be passed as nullptr.
    SharedImageRef missing = app.GetSharedImage("images/none.png", "", nullptr);
    EXPECT_NE(missing.record, nullptr);
    // The record exists for the missing file, but GetImage gives no picture.
    EXPECT_EQ(missing.GetImage(), nullptr);
}

TEST_F(SharedImageTest, CopiesAndAssignmentsCountTheirUses)
{
    SharedImageRef a = app.GetSharedImage("images/cels.png", "", nullptr);
    DDImage* picture = a.GetRecordImage();
    {
        SharedImageRef copy(a);
        EXPECT_EQ(Uses(a), 2);
        SharedImageRef assigned;
        assigned = copy;
        EXPECT_EQ(Uses(a), 3);
        const SharedImageRef& itself = assigned;
        assigned = itself; // nothing changes
        EXPECT_EQ(Uses(a), 3);
        EXPECT_EQ(assigned.GetRecordImage(), picture);
        // Moving transfers the use rather than adding one: the source is emptied and the count
        // stays at 3.
        SharedImageRef moved(std::move(assigned));
        EXPECT_EQ(assigned.record, nullptr);
        EXPECT_EQ(Uses(a), 3);
        moved = SharedImageRef(); // releases
        EXPECT_EQ(Uses(a), 2);
    }
    // Leaving the block released copy and assigned, so a is again the only user. While any use
    // remains, the store's released flag stays unset.
    EXPECT_EQ(Uses(a), 1);
    EXPECT_FALSE(app.SharedImages().released);

    // The only user assigned to itself keeps the picture.
    const SharedImageRef& same = a;
    a = same;
    EXPECT_EQ(Uses(a), 1);
    EXPECT_EQ(a.GetRecordImage(), picture);
    // a still holds its use, so the purge keeps the entry.
    app.PurgeReleasedSharedImages();
    EXPECT_EQ(app.SharedImages().Size(), 1u);
}

TEST_F(SharedImageTest, TheLastReleaseLetsThePurgeDeleteThePicture)
{
    SharedImageRef kept = app.GetSharedImage("images/cels.png", "", nullptr);
    SharedImageRef dropped = app.GetSharedImage("images/plain.png", "", nullptr);
    DDImage* droppedPicture = dropped.GetRecordImage();
    ASSERT_EQ(app.imageSet.count(droppedPicture), 1u);
    SharedImageRef second = dropped;
    // Releasing one of two uses leaves a count of 1, so the store is not yet flagged.
    dropped.Release();
    EXPECT_FALSE(app.SharedImages().released);
    second.Release();
    EXPECT_EQ(second.record, nullptr);
    EXPECT_TRUE(app.SharedImages().released);
    // The purge clears the flag and removes only the unused entry along with its picture in
    // imageSet. The entry that kept still holds survives.
    app.PurgeReleasedSharedImages();
    EXPECT_FALSE(app.SharedImages().released);
    EXPECT_EQ(app.SharedImages().Size(), 1u);
    EXPECT_EQ(app.imageSet.count(droppedPicture), 0u);
    EXPECT_NE(kept.GetRecordImage(), nullptr);

    // Asked for again: made anew.
    bool created = false;
    // The purged name is no longer in the store, so asking again creates a fresh entry.
    SharedImageRef again = app.GetSharedImage("images/plain.png", "", &created);
    EXPECT_TRUE(created);
}

TEST_F(SharedImageTest, AReferenceMayOutliveTheStore)
{
    SharedImageRef survivor;
    {
        // A store of its own, destroyed at the end of the block while survivor still holds a use
        // of its record.
        SharedImageStore store(&app);
        survivor = store.GetSharedImage("images/cels.png", "", nullptr);
        SharedImageRef copy = survivor;
        ASSERT_NE(survivor.GetRecordImage(), nullptr);
    }
    // Once the store is gone, the handle still has a record but yields no picture. Copying it
    // still counts a use.
    EXPECT_EQ(survivor.GetImage(), nullptr);
    SharedImageRef copy = survivor;
    EXPECT_EQ(Uses(copy), 2);
    survivor.Release();
    copy.Release();
}

TEST_F(SharedImageTest, AnOwnPictureIsSharedByTheCopiesAndPreferred)
{
    SharedImageRef a = app.GetSharedImage("images/cels.png", "", nullptr);
    // A MemoryImage made without data. The weak pointer watches its lifetime without keeping it
    // alive.
    auto own = std::make_shared<MemoryImage>(nullptr);
    std::weak_ptr<Image> watch = own;
    a.ownImage = std::move(own);
    SharedImageRef copy(a);
    SharedImageRef assigned;
    assigned = a;
    // Copies and assignments carry the own picture along, and GetImage prefers it over the
    // record's picture, which is still there.
    EXPECT_EQ(copy.GetImage(), watch.lock().get());
    EXPECT_EQ(assigned.GetImage(), watch.lock().get());
    EXPECT_NE(copy.GetRecordImage(), nullptr);
    a.Release();
    EXPECT_FALSE(watch.expired()); // the copies still hold it
    copy.Release();
    assigned.Release();
    // The own picture is freed only when the last handle that holds it releases.
    EXPECT_TRUE(watch.expired());
}

} // namespace
} // namespace Quib
