// The child device sheet's rules: captions, the period rule and the marks of what changed.
#include <gtest/gtest.h>

#include <memory>

#include "editor/child_sheet_rules.h"
#include "tests/editor/test_models.h"

namespace vessari {
namespace {

TEST(ChildSheetRules, PeriodRule) {
    const struct {
        int type, subtype, c, u;
        bool accepted;
    } cases[] = {
        {1, 0, 3, 2, true},                          // "2 min" with "9 min"
        {1, 0, 3, 1, false},                         // "2 min" with "3 min"
        {1, 0, 3, 4, true},                          // supervision off takes any period
        {4, 0, 3, 3, true},                          // keyfob: control off with supervision off
        {4, 0, 3, 2, false},                         // control off with "9 min", although U + 1 >= C
        {4, 0, 2, 1, true},   {13, 0, 3, 1, false},  // a sounder's "1 min" with "3 min"
        {13, 3, 2, 1, false},  // the Morrit-R's "1 min" (item 2, stored 3) with "3 min" alike
        {13, 3, 1, 1, true},   // its "32 sec" (stored 2) with "3 min"
        {13, 3, 2, 2, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PeriodsAccepted(c.type, c.subtype, c.c, c.u), c.accepted) << c.type << c.c << c.u;

    ChildDeviceRecord d{};
    StorePeriods(1, 0, d, 2, 4);
    EXPECT_FALSE(DeviceWordBits::Supervision::test(d.DeviceWord));
    EXPECT_EQ(DeviceWordBits::SupervisionPeriod::get(d.DeviceWord), 3u);
    EXPECT_EQ(SupervisionValue(1, d.DeviceWord), 4);
    EXPECT_EQ(SupervisionValue(4, d.DeviceWord), 3);
    EXPECT_EQ(d.RadioSettings[0], 0x08);

    // The personal device: a stored 0 shows "12 sec" and is saved as 1.
    ChildDeviceRecord morrit{};
    EXPECT_EQ(ControlPeriodItems(13, 3).front(), "12 sec");
    EXPECT_EQ(ControlPeriodValue(13, 3, morrit), 0);
    StorePeriods(13, 3, morrit, ControlPeriodValue(13, 3, morrit), 4);
    EXPECT_EQ(morrit.RadioSettings[0], 0x04);
    morrit.RadioSettings[0] = 0x0C;
    EXPECT_EQ(ControlPeriodValue(13, 3, morrit), 2);
    EXPECT_EQ(ControlPeriodValue(13, 0, morrit), 3);
}

TEST(ChildSheetRules, CaptionsByTypeAndSubtype) {
    EXPECT_EQ(ChildSheetCaption(3, 3, 5, 2), "Properties of detector KLAV (address 5) Ostra 2");
    EXPECT_EQ(ChildSheetCaption(11, 5, 1, 0), "Properties of the output module YT-R2 (address 1) Ostra0");
    EXPECT_EQ(ChildSheetCaption(4, 1, 0, 3), "Properties of Nolba-R (address 0) 3");
    EXPECT_FALSE(ChildSheetCaption(8, 0, 1, 0).has_value());
    EXPECT_FALSE(ChildSheetCaption(11, 2, 1, 0).has_value());
}

class ChildSheetMarks : public ::testing::Test {
protected:
    ChildSheetMarks() {
        d = &test::addDevice(*model, 0, 5, 14);
        d->DeviceBlockByte = 1;
        setSaved(*model, true);
        before = std::make_unique<SystemModel>(*model);
        snapshot = {*d, model->Expanders[0].ExtBlocks[1]};
    }
    void mark(int type, int subtype) {
        MarkChildSheetChanges(*model, *before, *d, model->Expanders[0].ExtBlocks[1], snapshot, type, subtype);
    }
    std::unique_ptr<SystemModel> model = test::emptyModel();
    std::unique_ptr<SystemModel> before;
    ChildDeviceRecord* d = nullptr;
    ChildSheetSnapshot snapshot;
};

TEST_F(ChildSheetMarks, ActuatingBlockKeyBytesClearSavedOnly) {
    model->Expanders[0].ExtBlocks[1].Bytes[30] = 0x01;
    model->Expanders[0].ExtBlocks[1].Bytes[31] = 0x80;
    mark(14, 0);
    EXPECT_FALSE(DeviceWordBits::NotProgrammed::test(d->DeviceWord));
    EXPECT_FALSE(isSaved(*model));
    model->Expanders[0].ExtBlocks[1].Bytes[29] = 0x01;
    mark(14, 0);
    EXPECT_TRUE(DeviceWordBits::NotProgrammed::test(d->DeviceWord));
}

TEST_F(ChildSheetMarks, RadioByteWithoutCommandAsksForRegistration) {
    d->RadioSettings[2] = 0x10;  // no remote command carries R2 bit 4 of a ZEF-R
    mark(14, 0);
    EXPECT_TRUE(DeviceWordBits::NotProgrammed::test(d->DeviceWord));
    EXPECT_TRUE(DeviceWordBits::RadioPending::test(d->DeviceWord));
    EXPECT_FALSE(isSaved(*model));
}

TEST_F(ChildSheetMarks, RecordChangeMarksWithoutRegistration) {
    DeviceWordBits::Partition::assign(d->DeviceWord, 3);
    mark(14, 0);
    EXPECT_TRUE(DeviceWordBits::NotProgrammed::test(d->DeviceWord));
    EXPECT_FALSE(DeviceWordBits::RadioPending::test(d->DeviceWord));
}

}  // namespace
}  // namespace vessari
