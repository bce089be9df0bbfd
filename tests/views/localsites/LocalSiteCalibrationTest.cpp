/*
 * Checks the calibration of a local site from control pairs, each a from-point and a to-point
 * whose coordinates may be unset. The calibration fits a plan similarity and a height plane,
 * writes them to the parameters, and changes the pairs it is given: their from-points become the
 * moved points and their residuals are filled in. The tests hold this against small cases worked
 * by hand, exact and noisy similarities, and solutions reached by separate formulas. The remaining
 * tests cover the angle normalisers and the matrix class with its inversion and least-squares
 * solver.
 */
#include "views/localsites/LocalSiteCalibration.h"
#include "views/localsites/LsqMatrix.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

using localsite::CalibrateLocalSite;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

tControlPairList Pairs(const std::vector<std::pair<tPoint3, tPoint3>>& points)
{
    // Make derives the kind of each pair from its coordinates, so the tests give only points and
    // never set a kind themselves.
    tControlPairList list;
    for (const auto& [from, to] : points) {
        list.Add(tControlPair::Make(from, to));
    }
    return list;
}

/// The similarity the calibration describes, applied to a point.
tPoint3 Apply(const LocalSiteParameters& t, const tPoint3& p)
{
    // Turns the point about the origin of the parameters and adds the translation afterwards, so
    // the origin itself moves by exactly the translation. The height passes through unchanged,
    // because the vertical shift and slopes are not applied here.
    const double c = t.scale * std::cos(t.rotation);
    const double s = t.scale * std::sin(t.rotation);
    const double dx = p.x - t.originX;
    const double dy = p.y - t.originY;
    return {t.translationX + t.originX + c * dx - s * dy,
            t.translationY + t.originY + c * dy + s * dx, p.z};
}

/// to = similarity(from) about a centre, with scale and rotation.
tPoint3 Similar(const tPoint3& from, double scale, double rotation, double shiftX, double shiftY)
{
    // The turn is about (0, 0), unlike in Apply. The shifts given here therefore need not equal
    // the fitted translations, which refer to the origin of the parameters; the tests compare
    // scale, rotation and moved points instead.
    const double c = scale * std::cos(rotation);
    const double s = scale * std::sin(rotation);
    return {c * from.x - s * from.y + shiftX, s * from.x + c * from.y + shiftY, from.z};
}

bool SameBits(const tPoint3& a, const tPoint3& b)
{
    // Comparing bits is stricter than ==: it tells 0.0 from -0.0, and it lets a NaN equal an
    // identical NaN.
    const auto bits = [](double value) {
        return std::bit_cast<std::uint64_t>(value);
    };
    return bits(a.x) == bits(b.x) && bits(a.y) == bits(b.y) && bits(a.z) == bits(b.z);
}

}  // namespace

TEST(LocalSiteCalibration, PairKindsFollowTheSetCoordinates)
{
    struct Case
    {
        tPoint3 from;
        tPoint3 to;
        std::int32_t kind;
    };
    // A pair is horizontal when x and y are set in both points, and vertical when both heights are
    // set. In the third case the from-point lacks x, so only the heights 3 and 6 are usable. In
    // the fourth, plan and height each have a coordinate that is not finite, so nothing remains.
    const Case cases[] = {
        {{1, 2, 3}, {4, 5, 6}, tControlPair::kBoth},
        {{1, 2, kUnset}, {4, 5, 6}, tControlPair::kHorizontal},
        {{kUnset, 2, 3}, {4, 5, 6}, tControlPair::kVertical},
        {{kNaN, 2, 3}, {4, kInf, kNaN}, tControlPair::kNone},
        {{1, 2, -kInf}, {4, 5, 6}, tControlPair::kHorizontal},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tControlPair::Make(c.from, c.to).kind, c.kind);
    }
    const tControlPairList list =
        Pairs({{{1, 2, 3}, {4, 5, 6}}, {{1, 2, kUnset}, {4, 5, 6}}, {{kUnset, 2, 3}, {4, 5, 6}}});
    // A pair of kind both counts for either question: pairs 0 and 2 are vertical, pairs 0 and 1
    // horizontal, and each of the three is usable once.
    EXPECT_EQ(list.CountOfKind(tControlPair::kVertical), 2);
    EXPECT_EQ(list.CountOfKind(tControlPair::kHorizontal), 2);
    EXPECT_EQ(list.CountOfKind(tControlPair::kAnyUsable), 3);
    EXPECT_EQ(list.CountOfKind(tControlPair::kNone), 0);
    // The odd start value shows that FirstOfKind sets the cursor itself. NextOfKind goes on from
    // the cursor, passes over the horizontal pair at 1 and stops at 2.
    std::size_t cursor = 99;
    tControlPair pair;
    ASSERT_TRUE(list.FirstOfKind(cursor, pair, tControlPair::kVertical));
    EXPECT_EQ(cursor, 0U);
    ASSERT_TRUE(list.NextOfKind(cursor, pair, tControlPair::kVertical));
    EXPECT_EQ(cursor, 2U);
    EXPECT_FALSE(list.NextOfKind(cursor, pair, tControlPair::kVertical));
}

TEST(LocalSiteCalibration, OneAndTwoPairEdgeCases)
{
    // One pair: a pure shift, no residual.
    tControlPairList one = Pairs({{{100, 200, 10}, {103, 196, 12}}});
    LocalSiteParameters t;
    ASSERT_EQ(CalibrateLocalSite(one, t), localsite::kDone);
    EXPECT_EQ(t.scale, 1.0);
    EXPECT_EQ(t.rotation, 0.0);
    // The shifts are to minus from: 103 - 100 = 3, 196 - 200 = -4, and 12 - 10 = 2 for the height.
    EXPECT_DOUBLE_EQ(t.translationX, 3.0);
    EXPECT_DOUBLE_EQ(t.translationY, -4.0);
    EXPECT_DOUBLE_EQ(t.verticalShift, 2.0);
    EXPECT_NEAR(one.Pairs()[0].horizontalResidual, 0.0, 1e-12);
    EXPECT_NEAR(one.Pairs()[0].residual3D, 0.0, 1e-12);

    // Two pairs on one from-point: scale 1, rotation 0, the centroids' shift.
    tControlPairList same =
        Pairs({{{0, 0, kUnset}, {10, 0, kUnset}}, {{0, 0, kUnset}, {12, 4, kUnset}}});
    // The assignment clears the parameters before the call and passes t itself, so no value from
    // the previous case can satisfy the checks.
    ASSERT_EQ(CalibrateLocalSite(same, t = {}), localsite::kDone);
    EXPECT_EQ(t.scale, 1.0);
    EXPECT_EQ(t.rotation, 0.0);
    // The centroid of the to-points is ((10 + 12) / 2, (0 + 4) / 2) = (11, 2), and that of the
    // from-points is (0, 0).
    EXPECT_DOUBLE_EQ(t.translationX, 11.0);
    EXPECT_DOUBLE_EQ(t.translationY, 2.0);
    EXPECT_FALSE(IsSet(same.Pairs()[0].verticalResidual));

    // Two pairs: the rotation in [0, 2π), here a clockwise quarter turn.
    tControlPairList two =
        Pairs({{{0, 0, kUnset}, {0, 0, kUnset}}, {{1, 0, kUnset}, {0, -2, kUnset}}});
    ASSERT_EQ(CalibrateLocalSite(two, t = {}), localsite::kDone);
    // The step (1, 0) becomes (0, -2): its length doubles, and its direction goes from 0 to -π/2,
    // which is 1.5π in the range used for two pairs.
    EXPECT_DOUBLE_EQ(t.scale, 2.0);
    EXPECT_NEAR(t.rotation, 1.5 * kPi, 1e-12);
    EXPECT_NEAR(two.Pairs()[1].horizontalResidual, 0.0, 1e-12);

    // Distinct from-points on one to-point: no direction, a failure at once.
    tControlPairList collapsed =
        Pairs({{{0, 0, kUnset}, {5, 5, kUnset}}, {{1, 0, kUnset}, {5, 5, kUnset}}});
    EXPECT_EQ(CalibrateLocalSite(collapsed, t = {}), localsite::kFailed);
    tControlPairList collapsedThree = Pairs({{{0, 0, kUnset}, {5, 5, kUnset}},
                                             {{1, 0, kUnset}, {5, 5, kUnset}},
                                             {{0, 1, kUnset}, {5, 5, kUnset}}});
    // The outcome is the same with three pairs: the best scale would be 0, and a zero scale leaves
    // the rotation undefined.
    EXPECT_EQ(CalibrateLocalSite(collapsedThree, t = {}), localsite::kFailed);
}

TEST(LocalSiteCalibration, IdentityLeavesCoordinatesBitForBit)
{
    // At this size, taking an origin off a coordinate and adding it back can change the last bits.
    // An identity calibration must not show such rounding, so the moved points are compared bit by
    // bit and the residual with exactly zero.
    const std::vector<std::vector<std::pair<tPoint3, tPoint3>>> inputs = {
        {{{5000000.123, 600000.456, 12.5}, {5000000.123, 600000.456, 12.5}}},
        {{{5000000.123, 600000.456, 12.5}, {5000000.123, 600000.456, 12.5}},
         {{5000100.789, 600050.001, 14.25}, {5000100.789, 600050.001, 14.25}}},
    };
    for (const auto& input : inputs) {
        tControlPairList pairs = Pairs(input);
        LocalSiteParameters t;
        ASSERT_EQ(CalibrateLocalSite(pairs, t), localsite::kDone);
        for (std::size_t i = 0; i < input.size(); ++i) {
            EXPECT_TRUE(SameBits(pairs.Pairs()[i].from, input[i].first)) << i;
            EXPECT_EQ(pairs.Pairs()[i].horizontalResidual, 0.0);
        }
    }
}

TEST(LocalSiteCalibration, VerticalEdgeCases)
{
    LocalSiteParameters t;
    // The to-point has no plan position, so the pair serves the heights only: the rise is 11.5 -
    // 10 = 1.5, and the plan parameters stay unset.
    tControlPairList one = Pairs({{{5, 5, 10}, {kUnset, kUnset, 11.5}}});
    ASSERT_EQ(CalibrateLocalSite(one, t), localsite::kDone);
    EXPECT_DOUBLE_EQ(t.verticalShift, 1.5);
    EXPECT_EQ(t.slopeX, 0.0);
    EXPECT_EQ(t.slopeY, 0.0);
    EXPECT_FALSE(IsSet(t.scale));
    EXPECT_NEAR(one.Pairs()[0].verticalResidual, 0.0, 1e-12);
    EXPECT_FALSE(IsSet(one.Pairs()[0].horizontalResidual));

    // Two at one plan position: a level plane with the first pair's shift.
    tControlPairList level = Pairs({{{5, 5, 10}, {5, 5, 11}}, {{5, 5, 20}, {5, 5, 23}}});
    ASSERT_EQ(CalibrateLocalSite(level, t = {}), localsite::kDone);
    // The rises are 1 and 3. The result is the first one, not their mean of 2.
    EXPECT_DOUBLE_EQ(t.verticalShift, 1.0);
    EXPECT_EQ(t.slopeX, 0.0);
    EXPECT_EQ(t.slopeY, 0.0);

    // Three or more coincident in plan, or on one line: singular.
    const std::vector<std::vector<std::pair<tPoint3, tPoint3>>> singular = {
        {{{kUnset, kUnset, 1}, {kUnset, kUnset, 2}},
         {{kUnset, kUnset, 3}, {kUnset, kUnset, 5}},
         {{kUnset, kUnset, 4}, {kUnset, kUnset, 4}}},
        {{{0, 0, 1}, {0, 0, 2}}, {{1, 2, 3}, {1, 2, 5}}, {{3, 6, 4}, {3, 6, 4}}},
        {{{0, 7, 1}, {0, 7, 2}}, {{10, 7, 3}, {10, 7, 5}}, {{30, 7, 4}, {30, 7, 4}}},
    };
    // The second set lies on y = 2x and the third on y = 7. A plane tilted about such a line fits
    // the heights equally well, so the slopes have no single solution.
    for (const auto& input : singular) {
        tControlPairList pairs = Pairs(input);
        EXPECT_EQ(CalibrateLocalSite(pairs, t = {}), localsite::kFailed);
    }
    tControlPairList horizontal = Pairs({{{3, 3, kUnset}, {4, 4, kUnset}},
                                         {{3, 3, kUnset}, {6, 4, kUnset}},
                                         {{3, 3, kUnset}, {5, 9, kUnset}}});
    // Three pairs on one from-point fail, whereas two such pairs give scale 1 and rotation 0.
    EXPECT_EQ(CalibrateLocalSite(horizontal, t = {}), localsite::kFailed);
}

TEST(LocalSiteCalibration, ResidualsForEveryPair)
{
    // A horizontal-only pair keeps its height and unset height residuals; a
    // pair of no kind takes part in nothing and stays unset.
    tControlPairList pairs = Pairs({{{0, 0, 10}, {1, 1, 11}},
                                    {{10, 0, kUnset}, {11, 1, kUnset}},
                                    {{kUnset, kUnset, kUnset}, {1, 2, 3}}});
    LocalSiteParameters t;
    // The unusable third pair does not make the calibration fail.
    ASSERT_EQ(CalibrateLocalSite(pairs, t), localsite::kDone);
    EXPECT_NEAR(pairs.Pairs()[0].residual3D, 0.0, 1e-9);
    EXPECT_NEAR(pairs.Pairs()[1].horizontalResidual, 0.0, 1e-9);
    EXPECT_FALSE(IsSet(pairs.Pairs()[1].verticalResidual));
    // The first pair gives a vertical shift, but applying it must not turn an unset height into a
    // number.
    EXPECT_FALSE(IsSet(pairs.Pairs()[1].from.z));
    EXPECT_FALSE(IsSet(pairs.Pairs()[2].horizontalResidual));
    EXPECT_FALSE(IsSet(pairs.Pairs()[2].verticalResidual));
    EXPECT_FALSE(IsSet(pairs.Pairs()[2].residual3D));
}

TEST(LocalSiteCalibration, ReproducesAnExactSimilarityAtUtmSize)
{
    const std::vector<tPoint3> from = {{5012345.250, 612345.750, 100.0},
                                       {5013345.500, 612845.125, 101.0},
                                       {5012845.875, 613845.625, 102.0},
                                       {5011845.125, 613345.375, 103.0},
                                       {5012100.000, 612600.000, 104.0}};
    // The two angles fall on either side of zero, and -2.9 lies close to the -π end of the range.
    for (const double rotation : {0.7, -2.9}) {
        constexpr double kScale = 1.0003;
        std::vector<std::pair<tPoint3, tPoint3>> input;
        input.reserve(from.size());
        for (const tPoint3& p : from) {
            input.push_back({p, Similar(p, kScale, rotation, -120.5, 3456.25)});
        }
        tControlPairList pairs = Pairs(input);
        LocalSiteParameters t;
        ASSERT_EQ(CalibrateLocalSite(pairs, t), localsite::kDone) << rotation;
        EXPECT_GT(t.scale, 0.0);
        // With more than two pairs the rotation is signed, in [-π, π], and not in [0, 2π) as with
        // two.
        EXPECT_GE(t.rotation, -kPi);
        EXPECT_LE(t.rotation, kPi);
        // Comparing scale times cosine and sine avoids comparing angles directly, so a whole turn
        // of difference would not matter.
        EXPECT_NEAR(t.scale * std::cos(t.rotation), kScale * std::cos(rotation), 1e-12);
        EXPECT_NEAR(t.scale * std::sin(t.rotation), kScale * std::sin(rotation), 1e-12);
        for (const tControlPair& pair : pairs.Pairs()) {
            // Near five million, neighbouring doubles are about 1e-9 apart, so this bound leaves
            // room for some accumulated rounding but not for a real misfit.
            EXPECT_LT(pair.horizontalResidual, 1e-6) << rotation;
        }
    }
}

TEST(LocalSiteCalibration, NoisyPairsMeetTheClosedFormSimilarity)
{
    // The seed fixes the engine's sequence, but the standard leaves the algorithms of the
    // distributions open. The expected values are therefore computed from the same input and not
    // written as literals.
    std::mt19937 random(55);
    std::uniform_real_distribution<double> place(-800.0, 800.0);
    std::normal_distribution<double> noise(0.0, 0.05);
    std::vector<std::pair<tPoint3, tPoint3>> input;
    input.reserve(12);
    for (int i = 0; i < 12; ++i) {
        // The heights are unset, so only the plan similarity is fitted.
        const tPoint3 p{4800000.0 + place(random), 450000.0 + place(random), kUnset};
        tPoint3 q = Similar(p, 0.99985, 2.2, 1000.0, -2000.0);
        q.x += noise(random);
        q.y += noise(random);
        input.push_back({p, q});
    }
    // The least-squares similarity from centred sums.
    double fx = 0;
    double fy = 0;
    double tx = 0;
    double ty = 0;
    for (const auto& [p, q] : input) {
        fx += p.x;
        fy += p.y;
        tx += q.x;
        ty += q.y;
    }
    const auto n = static_cast<double>(input.size());
    fx /= n;
    fy /= n;
    tx /= n;
    ty /= n;
    double suu = 0;
    double sa = 0;
    double sb = 0;
    for (const auto& [p, q] : input) {
        // Taking off the centroids first keeps the factors within a couple of thousand. Products
        // of the raw coordinates would reach about 2e13 and lose the digits that the comparison
        // needs.
        const double u = p.x - fx;
        const double v = p.y - fy;
        const double cu = q.x - tx;
        const double cv = q.y - ty;
        suu += u * u + v * v;
        sa += u * cu + v * cv;
        sb += u * cv - v * cu;
    }
    // Here a is scale times cosine and b is scale times sine of the best rotation. In these terms
    // the least-squares problem is linear, so both follow from one division by the spread of the
    // from-points.
    const double a = sa / suu;
    const double b = sb / suu;
    tControlPairList pairs = Pairs(input);
    LocalSiteParameters t;
    ASSERT_EQ(CalibrateLocalSite(pairs, t), localsite::kDone);
    for (std::size_t i = 0; i < input.size(); ++i) {
        const double u = input[i].first.x - fx;
        const double v = input[i].first.y - fy;
        // After the calibration this from-point is the moved one; the original survives only in
        // the input list.
        const tPoint3& moved = pairs.Pairs()[i].from;
        EXPECT_NEAR(moved.x, tx + a * u - b * v, 1e-7) << i;
        EXPECT_NEAR(moved.y, ty + b * u + a * v, 1e-7) << i;
        // Checks that the parameters describe the same movement as the one carried out on the
        // pairs.
        const tPoint3 again = Apply(t, input[i].first);
        EXPECT_NEAR(again.x, moved.x, 1e-7);
    }
}

TEST(LocalSiteCalibration, PlaneMatchesNormalEquationsByCramer)
{
    // From and to agree in plan, so only the heights carry information. The rises are 1.20, 1.55,
    // 1.05, 1.71 and 1.62.
    const std::vector<std::pair<tPoint3, tPoint3>> input = {
        {{100, 200, 50.0}, {100, 200, 51.20}}, {{180, 260, 52.0}, {180, 260, 53.55}},
        {{90, 330, 49.0}, {90, 330, 50.05}},   {{240, 150, 55.0}, {240, 150, 56.71}},
        {{300, 310, 53.0}, {300, 310, 54.62}},
    };
    tControlPairList pairs = Pairs(input);
    LocalSiteParameters t;
    ASSERT_EQ(CalibrateLocalSite(pairs, t), localsite::kDone);
    // Rows (1, x - x0, y - y0) against the rises, the first pair the origin.
    double m[3][3] = {};
    double r[3] = {};
    for (const auto& [p, q] : input) {
        // The second pair, for example, gives the row (1, 80, 60) with a rise of 1.55.
        const double row[3] = {1.0, p.x - 100.0, p.y - 200.0};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                // Summing the products of the rows builds the normal equations: a symmetric 3 by 3
                // matrix on the left and the weighted rises on the right.
                m[i][j] += row[i] * row[j];
            }
            r[i] += row[i] * (q.z - p.z);
        }
    }
    // Expands the determinant along the first row.
    const auto det = [](const double k[3][3]) {
        return k[0][0] * (k[1][1] * k[2][2] - k[1][2] * k[2][1])
               - k[0][1] * (k[1][0] * k[2][2] - k[1][2] * k[2][0])
               + k[0][2] * (k[1][0] * k[2][1] - k[1][1] * k[2][0]);
    };
    const double d = det(m);
    double solution[3];
    for (int column = 0; column < 3; ++column) {
        double k[3][3];
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                // Cramer's rule: the matrix with one column replaced by the right side, its
                // determinant divided by that of the full matrix, gives the unknown of that
                // column.
                k[i][j] = j == column ? r[i] : m[i][j];
            }
        }
        solution[column] = det(k) / d;
    }
    EXPECT_EQ(t.planeOriginX, 100.0);
    EXPECT_EQ(t.planeOriginY, 200.0);
    // The vertical shift is the height of the fitted plane at the first pair, which need not equal
    // that pair's own rise of 1.20.
    EXPECT_NEAR(t.verticalShift, solution[0], 1e-9);
    EXPECT_NEAR(t.slopeX, solution[1], 1e-12);
    EXPECT_NEAR(t.slopeY, solution[2], 1e-12);
}

TEST(LocalSiteCalibration, BadInputEndsWithAResultCode)
{
    LocalSiteParameters t;
    // Unset, NaN and infinite coordinates leave pairs out.
    tControlPairList unset = Pairs({{{kNaN, 1, 1}, {1, 1, 1}},
                                    {{kInf, 2, 2}, {2, 2, 2}},
                                    {{kUnset, kUnset, kUnset}, {3, 3, 3}}});
    // No pair here has a complete plan position, so the scale stays unset, yet the result is
    // success and not failure. The first two pairs do have heights set on both sides.
    EXPECT_EQ(CalibrateLocalSite(unset, t), localsite::kDone);
    EXPECT_FALSE(IsSet(t.scale));
    // UTM-sized coordinates a millimetre apart.
    tControlPairList tight =
        Pairs({{{5000000.000, 500000.000, kUnset}, {5000000.000, 500000.000, kUnset}},
               {{5000000.001, 500000.000, kUnset}, {5000000.000, 500000.001, kUnset}},
               {{5000000.000, 500000.001, kUnset}, {4999999.999, 500000.000, kUnset}}});
    const int tightResult = CalibrateLocalSite(tight, t = {});
    // With offsets of a millimetre on coordinates of five million either result is accepted, but a
    // reported success must come with finite values.
    EXPECT_TRUE(tightResult == localsite::kDone || tightResult == localsite::kFailed);
    if (tightResult == localsite::kDone) {
        EXPECT_TRUE(std::isfinite(t.scale) && std::isfinite(t.rotation));
    }
    // A thousand pairs.
    std::vector<std::pair<tPoint3, tPoint3>> many;
    many.reserve(1000);
    for (int i = 0; i < 1000; ++i) {
        // The remainder by 37 keeps the points off a single line; on one line the height plane
        // would be singular.
        const tPoint3 p{i * 3.0, (i % 37) * 11.0, i * 0.01};
        tPoint3 q = Similar(p, 1.001, 0.3, 5, 6);
        // The same rise for each pair gives a level plane with a shift of 0.5.
        q.z += 0.5;
        many.push_back({p, q});
    }
    tControlPairList thousand = Pairs(many);
    EXPECT_EQ(CalibrateLocalSite(thousand, t = {}), localsite::kDone);
    EXPECT_NEAR(t.scale, 1.001, 1e-9);
    EXPECT_NEAR(t.verticalShift, 0.5, 1e-9);
}

TEST(LocalSiteCalibration, AngleNormalisationsEndAtOnce)
{
    struct Case
    {
        double angle;
        bool ok;
    };
    // At 1e300, taking off 2π leaves the double unchanged, so a loop of single turns would never
    // end. For -1e-18, adding 2π rounds to 2π itself, which is already outside the half-open range
    // checked below.
    const Case cases[] = {{kUnset, false}, {kInf, false},     {-kInf, false},
                          {kNaN, false},   {1e300, true},     {-7.0 * kPi, true},
                          {-1e-18, true},  {2.0 * kPi, true}, {0.5, true}};
    for (const Case& c : cases) {
        // Both functions change their argument in place, so each gets its own copy of the angle.
        double unsigned_ = c.angle;
        double signed_ = c.angle;
        EXPECT_EQ(localsite::NormalizeAngle(unsigned_), c.ok) << c.angle;
        EXPECT_EQ(localsite::NormalizeAngleSigned(signed_), c.ok) << c.angle;
        if (c.ok) {
            EXPECT_GE(unsigned_, 0.0);
            EXPECT_LT(unsigned_, 2.0 * kPi);
            EXPECT_GE(signed_, -kPi);
            EXPECT_LE(signed_, kPi);
        }
    }
    double angle = -7.0 * kPi;
    ASSERT_TRUE(localsite::NormalizeAngle(angle));
    // -7π plus four full turns of 2π is π.
    EXPECT_NEAR(angle, kPi, 1e-12);
    angle = 0.5;
    ASSERT_TRUE(localsite::NormalizeAngleSigned(angle));
    // An angle already in range must come back exactly, without rounding from turns added and
    // removed.
    EXPECT_EQ(angle, 0.5);
}

TEST(LsqMatrix, InvertHandMatrices)
{
    // Builds a matrix from nested lists, with the column count taken from the first row, so the
    // rows must have equal length. EXPECT is used because ASSERT cannot leave a lambda that
    // returns a value.
    const auto make = [](std::initializer_list<std::initializer_list<double>> rows) {
        tLsqMatrix m;
        EXPECT_TRUE(
            m.Allocate(static_cast<int>(rows.size()), static_cast<int>(rows.begin()->size())));
        int r = 0;
        for (const auto& row : rows) {
            int c = 0;
            for (const double v : row) {
                m.Set(r, c++, v);
            }
            ++r;
        }
        return m;
    };
    tLsqMatrix inverse;
    // Plain, and a tie in the pivot column (the first row is taken).
    const tLsqMatrix plain = make({{4, 7}, {2, 6}});
    ASSERT_EQ(tLsqMatrix::Invert(plain, inverse), tLsqMatrix::kDone);
    // The determinant is 4 * 6 - 7 * 2 = 10, so the inverse is {6, -7; -2, 4} divided by 10.
    EXPECT_NEAR(inverse.Get(0, 0), 0.6, 1e-15);
    EXPECT_NEAR(inverse.Get(0, 1), -0.7, 1e-15);
    EXPECT_NEAR(inverse.Get(1, 0), -0.2, 1e-15);
    EXPECT_NEAR(inverse.Get(1, 1), 0.4, 1e-15);
    // The inversion must work on a copy and leave its input as it was.
    EXPECT_EQ(plain.Get(0, 0), 4.0);
    const tLsqMatrix tie = make({{2, 1, 0}, {-2, 3, 1}, {0, 1, 4}});
    ASSERT_EQ(tLsqMatrix::Invert(tie, inverse), tLsqMatrix::kDone);
    tLsqMatrix product;
    // Multiplying back to the identity checks the inverse without its elements written out.
    ASSERT_TRUE(tLsqMatrix::Multiply(tie, inverse, product));
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(product.Get(i, j), i == j ? 1.0 : 0.0, 1e-14);
        }
    }
    // Singular: dependent rows, a zero matrix, not square.
    EXPECT_EQ(tLsqMatrix::Invert(make({{1, 2}, {2, 4}}), inverse), tLsqMatrix::kSingular);
    EXPECT_EQ(tLsqMatrix::Invert(make({{0, 0}, {0, 0}}), inverse), tLsqMatrix::kSingular);
    EXPECT_EQ(tLsqMatrix::Invert(make({{1, 2, 3}, {4, 5, 6}}), inverse), tLsqMatrix::kSingular);
    // An unset element wins the pivot choice; a division by it is unset.
    const tLsqMatrix unset = make({{kUnset}});
    ASSERT_EQ(tLsqMatrix::Invert(unset, inverse), tLsqMatrix::kDone);
    // The reciprocal must be the unset value exactly, not the tiny number that plain division
    // would give.
    EXPECT_EQ(inverse.Get(0, 0), kUnset);
    EXPECT_EQ(unset.Get(0, 0), kUnset);
    // The negated unset value counts by its magnitude here, so the pivot comes from the second
    // row. Only the completion and the untouched input are checked, not the inverse.
    const tLsqMatrix unsetBelow = make({{1, 0}, {-kUnset, 1}});
    ASSERT_EQ(tLsqMatrix::Invert(unsetBelow, inverse), tLsqMatrix::kDone);
    EXPECT_EQ(unsetBelow.Get(1, 0), -kUnset);
    // Least squares on an exact line.
    tLsqMatrix x;
    ASSERT_EQ(
        tLsqMatrix::SolveLeastSquares(make({{1, 0}, {1, 1}, {1, 2}}), x, make({{1}, {3}, {5}})),
        tLsqMatrix::kDone);
    EXPECT_NEAR(x.Get(0, 0), 1.0, 1e-13);
    EXPECT_NEAR(x.Get(1, 0), 2.0, 1e-13);
    // A matrix without rows is refused by the return value.
    EXPECT_FALSE(x.Allocate(0, 3));
}
