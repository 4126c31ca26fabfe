// Interpreter loop: results, branches, stack growth, exit and bad code.
#include "vm_test_util.h"

using namespace vmtest;

class VMExecTest : public ::testing::Test {
protected:
    void SetUp() override { ResetErrors(); }
    void TearDown() override { ClearScripts(); }
};

TEST_F(VMExecTest, ReturnsPushedConstant)
{
    Program p("push.d 2.5\nconv.d.v\nret.v\n");
    RValue r = p.Run();
    EXPECT_EQ(RValue_Kind(r), VALUE_REAL);
    EXPECT_DOUBLE_EQ(r.val, 2.5);
    EXPECT_TRUE(Errors().exitCodes.empty());
}
