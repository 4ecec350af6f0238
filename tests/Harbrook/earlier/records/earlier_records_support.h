#pragma once
// Shared set-up of the earlier records tests: one program folder for the
// process, with the shipped database and the earlier key entries.
#include "earlier_program_folder.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

namespace earlier_records_test {

class Environment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_dir.reset(new QTemporaryDir);
        ASSERT_TRUE(m_dir->isValid());
        ASSERT_TRUE(harbrook_test::setUpProgramFolder(m_dir->path(),
                                                      harbrook_test::earlierTestKeySettings().constData()));
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

inline ::testing::Environment *const g_environment = ::testing::AddGlobalTestEnvironment(new Environment);

} // namespace earlier_records_test
