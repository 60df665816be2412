/*
 * Compiles one small script and executes it three times on one fixture, checking that host fields
 * and script variables keep their values between runs.
 */
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

TEST(ScriptSmoke, Runs) {
    TScriptFixture f;
    ASSERT_TRUE(f.Compile("program T; var N: Integer; S: string;\n"
                          "begin if State = 0 then begin EnableTime := Random(10, 20); DX := 1.5; end\n"
                          "else begin X := X + DX; N := N + 1; S := S + IntToStr(N); end; end."))
        << f.FirstMessage().toStdString();
    EXPECT_TRUE(f.Script.Execute()) << f.Script.ExecErrorText().toStdString();
    EXPECT_EQ(f.EnableTime, 10);
    f.State = 1;
    EXPECT_TRUE(f.Script.Execute());
    // The two else runs add DX = 1.5 twice and append "1", then "2", to S.
    EXPECT_TRUE(f.Script.Execute());
    EXPECT_EQ(f.X, 3.0);
    EXPECT_EQ(f.Value("N"), "N=2");
    EXPECT_EQ(f.Value("S"), "S=12");
}
