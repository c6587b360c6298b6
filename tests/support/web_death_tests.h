// web_death_tests.h: included first into every test program of the web
// build. WebAssembly has no fork(), so a death test cannot watch a child
// die: there each death test is reported as skipped rather than failing to
// build (the native build runs them all).
#pragma once

#include <gtest/gtest.h>

#undef EXPECT_EXIT
#undef ASSERT_EXIT
#undef EXPECT_DEATH
#undef ASSERT_DEATH
#define BX_WEB_NO_DEATH_TEST GTEST_SKIP() << "death tests need fork(), which WebAssembly lacks"
#define EXPECT_EXIT(statement, predicate, matcher) BX_WEB_NO_DEATH_TEST
#define ASSERT_EXIT(statement, predicate, matcher) BX_WEB_NO_DEATH_TEST
#define EXPECT_DEATH(statement, matcher) BX_WEB_NO_DEATH_TEST
#define ASSERT_DEATH(statement, matcher) BX_WEB_NO_DEATH_TEST
