#include <gtest/gtest.h>

#include <string>

#include "lib/zephra/source/OpCodes.h"
#include "lib/zephra/source/Quorrel.h"
#include "lib/zephra/source/Zephra.h"
#include "lib/zephra/source/ZephraImplementation/ZephraFacade.h"

namespace zephra {
namespace {

TEST(OpCodes, GroupAndServiceOfEachCode) {
    const struct {
        int code, group, service;
    } cases[] = {
        {-5, -1, 0},      {499, -1, 0},      {501, 500, 0},    {999, 500, 0},    {1000, 1000, 1},
        {1023, 1000, 1},  {1499, 1000, 1},   {1500, 1500, 3},  {2001, 2000, 4},  {2524, 2500, 10},
        {3002, 3000, 11}, {3511, 3500, 2},   {4040, 4000, 5},  {4509, 4500, 6},  {5000, 5000, 8},
        {5999, 5500, 7},  {6000, 6000, 9},   {6501, 6500, 12}, {7000, 7000, 13}, {7499, 7000, 13},
        {7500, 7500, 14}, {99999, 7500, 14},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetOpCodeGroup(c.code), c.group) << c.code;
        EXPECT_EQ(GetServiceIndex(c.code), c.service) << c.code;
    }
    for (int index = 0; index < kServiceCount; ++index) {
        EXPECT_EQ(GetMaxThreadsPerService(index), 1);
    }
}

// Each facade's slot, key, locate code and group agree with the client's
// service names, the locator's codes and the pool's groups.
TEST(OpCodes, TheFacadesServicesAgreeWithTheirTables) {
    for (const ZephraFacade::Service& service :
         {ZephraFacade::kAuthService, ZephraFacade::kStorageService, ZephraFacade::kFeedsService,
          ZephraFacade::kSocialService, ZephraFacade::kAssetService}) {
        SCOPED_TRACE(service.key);
        EXPECT_EQ(std::string(Zephra::GetServiceName(service.index)), service.key);
        EXPECT_EQ(Quorrel::GetLocateCode(service.key), service.locateCode);
        EXPECT_EQ(GetServiceIndex(service.operationGroup), service.index);
        EXPECT_EQ(GetOpCodeGroup(service.operationGroup), service.operationGroup);
    }
}

}  // namespace
}  // namespace zephra
