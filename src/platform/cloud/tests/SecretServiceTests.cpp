// Against the real Secret Service (gnome-keyring) on the private bus scripts/test starts.
#include "platform/cloud/SecretStoreLibsecret.h"

#include "IntegrationEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zelvo {
namespace {

TEST(SecretServiceIntegration, StoresReplacesAndClearsOneServiceOnly) {
    ZELVO_REQUIRE_ENV("ZELVO_TEST_SECRET_SERVICE_BUS");
    setenv("DBUS_SESSION_BUS_ADDRESS", std::getenv("ZELVO_TEST_SECRET_SERVICE_BUS"), 1);

    SecretStoreLibsecret store;
    const std::string service = "org.zelvo.test." + std::to_string(::getpid());
    const std::string other = service + ".other";
    EXPECT_EQ(store.lookup(service, "auth_user_uid"), std::nullopt);

    ASSERT_EQ(store.store(service, "auth_user_uid", "uid-1"), 0);
    ASSERT_EQ(store.store(service, "auth_user_uid", "uid-2"), 0);
    ASSERT_EQ(store.store(service, "auth_user_email", "ü@example.com"), 0);
    ASSERT_EQ(store.store(other, "auth_user_uid", "someone else"), 0);
    EXPECT_EQ(store.lookup(service, "auth_user_uid"), "uid-2");
    EXPECT_EQ(store.lookup(service, "auth_user_email"), "ü@example.com");

    store.clear(service);
    EXPECT_EQ(store.lookup(service, "auth_user_uid"), std::nullopt);
    EXPECT_EQ(store.lookup(service, "auth_user_email"), std::nullopt);
    EXPECT_EQ(store.lookup(other, "auth_user_uid"), "someone else");
    store.clear(other);
    store.clear(other);  // nothing left: still no error
}

}  // namespace
}  // namespace zelvo
