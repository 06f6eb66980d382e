#pragma once
// A long sweep (every step of a saver failed or killed in turn, every row
// of a table of cases, many random cases) run as several tests side by
// side, so that none of them comes near the time limit of a test on a busy
// machine: share k of n takes the points k, k + n, k + 2n, ... (counted
// from 0), a mix of early and late ones. Together the shares take every
// point once.
#include <QString>

#include <gtest/gtest.h>

#include <string>

struct SweepShare {
    int part = 0;
    int parts = 1;
    bool takes(int point) const { return point % parts == part; }
    // "" for a whole sweep, else " (part 2 of 4)", for summary lines.
    QString suffix() const
    {
        return parts == 1 ? QString() : QStringLiteral(" (part %1 of %2)").arg(part + 1).arg(parts);
    }
};

// A parameterised fixture over `Fixture` whose tests each take one share of
// `Parts`; instantiate it with INSTANTIATE_SWEEP_SHARES, which names the
// tests ".../1of4" and so on.
template <typename Fixture, int Parts>
class SweepShares : public Fixture, public ::testing::WithParamInterface<int> {
  public:
    static constexpr int Count = Parts;
    static std::string Name(const ::testing::TestParamInfo<int>& info)
    {
        return std::to_string(info.param + 1) + "of" + std::to_string(Parts);
    }

  protected:
    SweepShare share() const { return {this->GetParam(), Parts}; }
};

#define INSTANTIATE_SWEEP_SHARES(Suite)                                                                      \
    INSTANTIATE_TEST_SUITE_P(Shares, Suite, ::testing::Range(0, Suite::Count), Suite::Name)
